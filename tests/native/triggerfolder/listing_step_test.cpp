// The listing's steps over folders in memory: which name opens each entry
// (its own, its short one, or none), how a folder's text is prepared, and
// what the end of a listing means.
#include "file_attributes.h"
#include "memory_file.h"
#include "triggerfolder_platform_stand_in.h"
#include "trigger_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs ListTriggerFolder and ListOneTriggerEntry over folders in memory and checks which entries
// they hand over and how they end. A test fills MemoryListings, and sets the current folder's
// length where path lengths matter, then passes Record with a vector as its context. Record copies
// an entry into a Listed, and the expectations read those copies beside the returned outcome and
// error. The memory is shared, so the fixture empties it around a test, and loops that build a
// folder for a row empty it again first.
constexpr const wchar_t* FOLDER = L".\\Plugins\\Lumbrels\\";  // 19 units, resolved 7 + 17

// Holds its own strings, so that an entry can be looked at after the listing has returned.
struct Listed {
    std::wstring name;
    TriggerEntryNaming naming;
    ShortNameProblem problem;
    std::size_t fullPathLength;
    std::string path;  // "(none)" when there is none
};

// The context must be a pointer to a vector of Listed; the cast cannot check it.
void Record(const TriggerFolderEntry& entry, void* context)
{
    // A string cannot be made from a null path, so an entry that no name opens gets "(none)".
    static_cast<std::vector<Listed>*>(context)->push_back(
        {entry.name, entry.naming, entry.shortNameProblem, entry.fullPathLength, entry.path ? entry.path : "(none)"});
}

class NativeListingStep : public ::testing::Test {
protected:
    void SetUp() override { ClearMemoryListings(); }
    // Runs even when a test stops at an ASSERT, so the next one does not meet its folders.
    void TearDown() override { ClearMemoryListings(); }
};

TEST_F(NativeListingStep, EachEntryIsOpenedByItsOwnNameItsShortNameOrNone)
{
    // The resolved path is 24 units and the name: 235 units are the most
    // that still open by the name.
    const std::wstring fits = std::wstring(230, L'f') + L".trig";
    // One unit more than fits: 24 + 236 = 260, which leaves no room for the NUL within the 260
    // units of a usual Windows path.
    const std::wstring tooLong = std::wstring(231, L'g') + L".trig";
    struct Case {
        MemoryEntry entry;
        std::size_t currentFolderLength;
        TriggerEntryNaming naming;
        ShortNameProblem problem;
        std::string path;
    };
    const std::string in = ".\\Plugins\\Lumbrels\\";
    // The entry's own name is taken when it can be spelt and its path fits: U+00E9 is one Latin-1
    // byte, so its short name is not needed, while U+0101 has no byte. Without a usable short name
    // the two faults part: an unspelt name gives no path at all, but one too long is still handed
    // over with its own path. For rules.trig, 232 + 17 + 10 = 259 fits and 233 makes 260. In the
    // deep folder even the short name comes to 240 + 17 + 10 = 267.
    const Case cases[] = {
        {{L"rules.trig", L"", 0}, 7, TriggerEntryNaming::OwnName, ShortNameProblem::None, in + "rules.trig"},
        {{L"caf\u00e9.trig", L"CAF~1.TRI", 0},
         7,
         TriggerEntryNaming::OwnName,
         ShortNameProblem::None,
         in + "caf\xE9.trig"},
        {{L"\u0101.trig", L"A~1.TRI", 0},
         7,
         TriggerEntryNaming::ShortNameUnspelt,
         ShortNameProblem::None,
         in + "A~1.TRI"},
        {{L"\u0101b.trig", L"", 0}, 7, TriggerEntryNaming::Unreachable, ShortNameProblem::Missing, "(none)"},
        {{L"\u0101c.trig", L"\u0102~1.TRI", 0},
         7,
         TriggerEntryNaming::Unreachable,
         ShortNameProblem::Unspelt,
         "(none)"},
        {{L"\u0101d.trig", L"AD~1.TRI", 0, false},
         7,
         TriggerEntryNaming::Unreachable,
         ShortNameProblem::NotThisEntry,
         "(none)"},
        {{fits, L"", 0}, 7, TriggerEntryNaming::OwnName, ShortNameProblem::None, in + Latin1(fits)},
        {{tooLong, L"GGGG~1.TRI", 0},
         7,
         TriggerEntryNaming::ShortNameTooLong,
         ShortNameProblem::None,
         in + "GGGG~1.TRI"},
        {{tooLong, L"", 0}, 7, TriggerEntryNaming::OwnNameTooLong, ShortNameProblem::Missing, in + Latin1(tooLong)},
        {{tooLong, L"GGGG~1.TRI", 0, false},
         7,
         TriggerEntryNaming::OwnNameTooLong,
         ShortNameProblem::NotThisEntry,
         in + Latin1(tooLong)},
        // A current folder so deep that the short name's path is too long too.
        {{tooLong, L"GGGG~1.TRI", 0},
         240,
         TriggerEntryNaming::OwnNameTooLong,
         ShortNameProblem::TooLong,
         in + Latin1(tooLong)},
        {{L"rules.trig", L"", 0}, 232, TriggerEntryNaming::OwnName, ShortNameProblem::None, in + "rules.trig"},
        {{L"rules.trig", L"", 0},
         233,
         TriggerEntryNaming::OwnNameTooLong,
         ShortNameProblem::Missing,
         in + "rules.trig"},
    };
    for (const Case& c : cases) {
        ClearMemoryListings();
        // Set after the clearing above, which resets this length as well.
        MemoryCurrentFolderLength() = c.currentFolderLength;
        MemoryListings()[FOLDER].entries = {c.entry};
        std::vector<Listed> listed;
        TriggerListingResult result = ListTriggerFolder(FOLDER, Record, &listed);
        std::string what =
            Latin1(c.entry.name.substr(0, 12)) + " in a folder of " + std::to_string(c.currentFolderLength);
        ASSERT_EQ(result.outcome, TriggerListingOutcome::Listed) << what;
        // The lines below read the first entry, so a count other than one must end the test here.
        ASSERT_EQ(listed.size(), 1u) << what;
        EXPECT_EQ(listed[0].naming, c.naming) << what;
        EXPECT_EQ(listed[0].problem, c.problem) << what;
        EXPECT_EQ(listed[0].path, c.path) << what;
        // 17 is the folder's text without its leading ".\". The length is that of the entry's own
        // name even when the short one opens it: 7 + 17 + 236 = 260 for the name too long.
        EXPECT_EQ(listed[0].fullPathLength, c.currentFolderLength + 17 + c.entry.name.size()) << what;
    }
}

TEST_F(NativeListingStep, TheEndOfAListingSaysWhetherItWasWhole)
{
    struct Case {
        const char* what;
        MemoryListing listing;
        bool folderThere;
        TriggerListingOutcome outcome;
        uint32_t error;
        // Entries handed over before a listing breaks off stay with the caller, so this can be
        // above zero without a whole listing.
        std::size_t handedOver;
    };
    const MemoryEntry a{L"a.trig"}, b{L"b.trig"}, c{L"c.trig"};
    // Opening the listing already yields the first entry, and next steps count from 0: a failure
    // at step 0 leaves one entry, at step 1 two. The three causes of NothingListed differ in their
    // error alone: 2 for no match, 3 for no folder, 5 for a refused opening.
    const Case cases[] = {
        {"every entry", {{a, b, c}}, true, TriggerListingOutcome::Listed, 0, 3},
        {"cut short after one", {{a, b, c}, 0, 0, 59}, true, TriggerListingOutcome::StoppedEarly, 59, 1},
        {"cut short after two", {{a, b, c}, 0, 1, 64}, true, TriggerListingOutcome::StoppedEarly, 64, 2},
        {"no trigger in it", {{MemoryEntry{L"notes.txt"}}}, true, TriggerListingOutcome::NothingListed, 2, 0},
        {"no such folder", {}, false, TriggerListingOutcome::NothingListed, 3, 0},
        {"not to be listed", {{a}, 5}, true, TriggerListingOutcome::NothingListed, 5, 0},
    };
    for (const Case& k : cases) {
        ClearMemoryListings();
        // A missing folder must stay out of the map. Storing even an empty listing would make it a
        // folder without a match, with error 2 in place of 3.
        if (k.folderThere)
            MemoryListings()[FOLDER] = k.listing;
        std::vector<Listed> listed;
        TriggerListingResult result = ListTriggerFolder(FOLDER, Record, &listed);
        EXPECT_EQ(result.outcome, k.outcome) << k.what;
        EXPECT_EQ(result.error, k.error) << k.what;
        EXPECT_EQ(listed.size(), k.handedOver) << k.what;
    }
}

TEST_F(NativeListingStep, TheFolderTextIsPreparedOrRefused)
{
    struct Case {
        std::wstring given;
        std::wstring listedAs;  // empty: unusable
    };
    // A separator is added only where none ends the text, and '/' counts as one. "C:" becomes
    // "C:.\" because "C:\" would be the drive's root, not its current folder. 258 letters and a
    // separator are accepted, 261 letters are not, and U+0436 has no Latin-1 spelling.
    const Case cases[] = {
        {L".\\Plugins\\Lumbrels\\", L".\\Plugins\\Lumbrels\\"},
        {L"hub\\triggers", L"hub\\triggers\\"},
        {L"hub/triggers/", L"hub/triggers/"},
        {L"C:", L"C:.\\"},
        {std::wstring(258, L'd') + L"\\", std::wstring(258, L'd') + L"\\"},
        {std::wstring(261, L'd'), L""},
        {L"\u0436\\", L""},
    };
    for (const Case& c : cases) {
        ClearMemoryListings();
        // The folder exists under the expected text alone, so a text prepared in another way finds
        // nothing and fails the outcome below.
        if (!c.listedAs.empty())
            MemoryListings()[c.listedAs].entries = {MemoryEntry{L"rules.trig"}};
        std::vector<Listed> listed;
        TriggerListingResult result = ListTriggerFolder(c.given.c_str(), Record, &listed);
        std::string what = Latin1(c.given.substr(0, 20));
        if (c.listedAs.empty()) {
            EXPECT_EQ(result.outcome, TriggerListingOutcome::FolderUnusable) << what;
            continue;
        }
        EXPECT_EQ(result.outcome, TriggerListingOutcome::Listed) << what;
        ASSERT_EQ(listed.size(), 1u) << what;
        // The path starts with the prepared text, not the given one: "hub\triggers" leads to
        // "hub\triggers\rules.trig".
        EXPECT_EQ(listed[0].path, Latin1(c.listedAs) + "rules.trig") << what;
    }
}

TEST_F(NativeListingStep, OneEntryIsFoundByEitherNameInAnyCase)
{
    // The wanted entry stands between two others, so the search has to pass one that does not
    // match and leave out one whose name merely starts alike.
    MemoryListings()[FOLDER].entries = {{L"notes.txt"}, {L"Rules.trig", L"RULES~1.TRI"}, {L"rules.trig.txt"}};
    struct Case {
        const wchar_t* name;
        TriggerListingOutcome outcome;
        uint32_t error;
        const wchar_t* found;
    };
    // Whichever name was asked for, the entry comes back under its own long name: "rules~1.tri"
    // finds "Rules.trig". Names are compared whole, so "Rules.tri" finds nothing, and an empty
    // name has an error of its own. notes.txt is found too, as this call is not bound to "*.trig".
    const Case cases[] = {
        {L"Rules.trig", TriggerListingOutcome::Listed, 0, L"Rules.trig"},
        {L"RULES.TRIG", TriggerListingOutcome::Listed, 0, L"Rules.trig"},
        {L"rules~1.tri", TriggerListingOutcome::Listed, 0, L"Rules.trig"},
        {L"notes.txt", TriggerListingOutcome::Listed, 0, L"notes.txt"},
        {L"other.trig", TriggerListingOutcome::NothingListed, LISTING_FILE_NOT_FOUND, nullptr},
        {L"Rules.tri", TriggerListingOutcome::NothingListed, LISTING_FILE_NOT_FOUND, nullptr},
        {L"", TriggerListingOutcome::NothingListed, LISTING_INVALID_NAME, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<Listed> listed;
        TriggerListingResult result = ListOneTriggerEntry(FOLDER, c.name, Record, &listed);
        EXPECT_EQ(result.outcome, c.outcome) << Latin1(c.name);
        EXPECT_EQ(result.error, c.error) << Latin1(c.name);
        // A row without a found name expects no entry, and the count must hold before the first
        // one is read.
        ASSERT_EQ(listed.size(), c.found ? 1u : 0u) << Latin1(c.name);
        if (c.found) {
            EXPECT_EQ(listed[0].name, c.found);
        }
    }
    // The same folder once more through the pattern, to set it against the search by name.
    std::vector<Listed> listed;
    ListTriggerFolder(FOLDER, Record, &listed);
    ASSERT_EQ(listed.size(), 1u) << "\"*.trig\" takes neither notes.txt nor rules.trig.txt";
}

}  // namespace
