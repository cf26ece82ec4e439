// An entry the listing gave that is not found when it is opened: by its
// own name although too long (no short name helps), "not found" is the
// path's length, and the reason gives that length; by a name short enough,
// the file is gone.
#include "trigger_entry_check.h"

#include "scratch_directory.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MissingCase {
    const char* what;
    TriggerEntryNaming naming;
    ShortNameProblem shortNameProblem;
    std::size_t fullPathLength;
    TriggerVerdict verdict;
    std::string reason;
};

TEST(MissingEntries, AnEntryOpenedByItsTooLongNameIsTooLongAndAnyOtherIsGone)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    // Not there, by a path short enough to be tried: the open says "not
    // found", as Windows does for a relative path it takes whose whole
    // resolved path is too long.
    const std::string path = ".\\Plugins\\Lumbrels\\missing.trig";
    const std::wstring name = std::wstring(250, L'n') + L".trig";
    const MissingCase cases[] = {
        {"by its own name although too long", TriggerEntryNaming::OwnNameTooLong, ShortNameProblem::Missing, 317,
         TriggerVerdict::PathTooLong,
         "its path is too long to open (317 characters once resolved, at most 259), and it has no short name "
         "(short names can be off for a volume): give it a shorter name"},
        {"by its own name, short enough", TriggerEntryNaming::OwnName, ShortNameProblem::None, 250,
         TriggerVerdict::Gone, "it was gone when it was opened: check the folder again"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.what);
        TriggerFolderEntry entry{
            name.c_str(),     L"",         FILE_ATTRIBUTE_NORMAL, 1000, c.naming, c.shortNameProblem,
            c.fullPathLength, path.c_str()};
        TriggerFile file;
        TriggerEntryCheck check = CheckTriggerEntry(entry, file);
        EXPECT_EQ(static_cast<int>(check.verdict), static_cast<int>(c.verdict));
        EXPECT_EQ(SkipReasonText(entry, check), c.reason);
    }
}

}  // namespace
