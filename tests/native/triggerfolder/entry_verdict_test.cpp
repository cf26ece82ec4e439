// Why the plug-in skips an entry its reader refused: the second look's
// error-to-verdict table and the sizes', and the check of whole folders in
// memory (duplicate words, entries "*.trig" leaves out, the summary's counts).
#include "file_attributes.h"
#include "memory_file.h"
#include "trigger_file_bytes.h"
#include "triggerfolder_platform_stand_in.h"
#include "trigger_folder_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the reason given for a trigger entry that could not be read, first one entry at a time,
// then for a whole folder. Failed and Opened build the results of a second look, which
// VerdictAfterRefusal weighs with what the listing said to give a verdict, a size and an error.
// The folder test fills the shared listings, files and second looks in memory, then runs
// CheckTriggerFolder, AddEntriesNotListed and CountFolder in that order, as they build on one
// FolderCheck. It empties the shared memory before and after.
SecondLook Failed(uint32_t error)
{
    return SecondLook{.error = error};
}

// Sets sizeKnown along with opened, because a size counts only when it is known; the table's last
// row leaves it out to test that case.
SecondLook Opened(uint64_t size)
{
    return SecondLook{.opened = true, .sizeKnown = true, .size = size};
}

TEST(NativeEntryVerdict, ADevicesNameResolvesToTheDevicesOwnPath)
{
    struct Case {
        const char* resolved;
        bool device;
    };
    // The device prefix does not decide alone: "\\.\NUL" is a device, but "\\.\C:\hub\..." goes on
    // to a file in a folder. A last name that merely begins with NUL is no device either.
    const Case cases[] = {
        {"\\\\.\\NUL", true},                                  // nul.trig in any folder
        {"\\\\.\\COM1", true},                                 // com1.trig
        {"\\\\.\\C:\\hub\\Plugins\\Lumbrels\\x.trig", false},  // a folder given in the device form
        {"\\\\server\\share\\nul.trig", false},                // a network path
        {"C:\\hub\\Plugins\\Lumbrels\\NUL.trig.txt", false},
        {"\\\\?\\NUL", false},  // the long form names no device here
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvesToADevice(c.resolved), c.device) << c.resolved;
}

TEST(NativeEntryVerdict, TheSecondLookGivesTheVerdict)
{
    struct Case {
        const char* what;
        uint32_t attributes;
        TriggerEntryNaming naming;
        SecondLook look;
        TriggerVerdict verdict;
        uint64_t size;
    };
    using N = TriggerEntryNaming;
    using V = TriggerVerdict;
    // The listing said 5000 bytes, and that size stays unless the second look knows a newer one,
    // as with 767. A folder is told by its attributes, with an empty look. A path too long changes
    // the meaning of error 2, from gone to too long, but not that of error 5. From 768 bytes on
    // the head is whole, so the verdict is that the file could not be read to its end.
    const Case cases[] = {
        {"a folder", ATTRIBUTE_FOLDER, N::OwnName, {}, V::IsFolder, 5000},
        {"a device's name", 0, N::OwnName, {.namesADevice = true}, V::DeviceName, 5000},
        {"held without sharing", 0, N::OwnName, Failed(32), V::HeldOpen, 5000},
        {"a locked range", 0, N::OwnName, Failed(33), V::HeldOpen, 5000},
        {"access denied", 0, N::OwnName, Failed(5), V::AccessDenied, 5000},
        {"a name too long for the path", 0, N::OwnName, Failed(206), V::PathTooLong, 5000},
        {"gone since the listing", 0, N::OwnName, Failed(2), V::Gone, 5000},
        {"its folder gone", 0, N::OwnName, Failed(3), V::Gone, 5000},
        {"not found by a path too long", 0, N::OwnNameTooLong, Failed(2), V::PathTooLong, 5000},
        {"denied by a path too long", 0, N::OwnNameTooLong, Failed(5), V::AccessDenied, 5000},
        {"any other error", 0, N::OwnName, Failed(1117), V::CannotOpen, 5000},
        {"empty now", 0, N::OwnName, Opened(0), V::Empty, 0},
        {"shorter than its head", 0, N::OwnName, Opened(767), V::ShorterThanHead, 767},
        {"a whole head", 0, N::OwnName, Opened(768), V::CannotReadWhole, 768},
        {"its size unknown", 0, N::OwnName, {.opened = true}, V::CannotReadWhole, 5000},
    };
    for (const Case& c : cases) {
        // The first 5000 is the size from the listing, which the rows without a known new size
        // expect back.
        TriggerFolderEntry entry{L"x.trig", L"", c.attributes, 5000, c.naming, ShortNameProblem::None, 30, "x.trig"};
        TriggerEntryCheck check = VerdictAfterRefusal(entry, c.look);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.size, c.size) << c.what;
        // The condition covers all three tests joined by ||: an opened file, a device's name and a
        // folder report error 0. Otherwise the code itself is kept beside the verdict, such as 32
        // with HeldOpen.
        EXPECT_EQ(check.error, c.look.opened || c.look.namesADevice || c.attributes ? 0 : c.look.error) << c.what;
    }
}

// The same folder is spelt three times: wide for the listings, narrow for the files' paths. The
// texts must agree, final separator included, because keys are made by adding a name to them.
constexpr const wchar_t* FOLDER = L".\\Plugins\\Lumbrels\\";
const std::string IN = ".\\Plugins\\Lumbrels\\";
// A wstring, so that a sub-folder's name can be added to it with +.
const std::wstring IN_WIDE = FOLDER;

TEST(NativeEntryVerdict, AFolderInMemoryIsCheckedAsThePlugInMeetsIt)
{
    // Also empties the files, so nothing an earlier test left can answer for an entry here.
    ClearMemoryListings();
    // The order counts: again.trig carries the same word as rules.trig and comes later, so it is
    // the one refused. The entry "plugins" gets no listing of its own and is still reported,
    // because of its name.
    MemoryListings()[FOLDER].entries = {{L"rules.trig"},
                                        {L"again.trig"},
                                        {L"short.trig"},
                                        {L"held.trig"},
                                        {L"nul.trig"},
                                        {L"null.trig"},
                                        {L"\u0101.trig"},
                                        {L"old", L"", ATTRIBUTE_FOLDER},
                                        {L"plugins", L"", ATTRIBUTE_FOLDER},
                                        {L"sub.trig", L"", ATTRIBUTE_FOLDER},
                                        {L"rules.trig.txt"}};
    // A sub-folder is told when it holds triggers.
    MemoryListings()[IN_WIDE + L"old\\"].entries = {{L"motd.trig"}};
    // The first argument is the command word. Both files say "rules", whatever their file names
    // are.
    MemoryFolder()[IN + "rules.trig"] = TriggerFileBytes("rules", "Shows the rules", "", "Be nice.");
    MemoryFolder()[IN + "again.trig"] = TriggerFileBytes("rules", "Again", "", "Be nicer.");
    // 100 bytes are fewer than the 768 of a head.
    MemoryFolder()[IN + "short.trig"] = std::string(100, 'x');
    // held.trig has no bytes in memory, so its read fails and this look explains why. null.trig
    // has neither bytes nor a look, which makes it gone.
    MemorySecondLooks()[IN + "held.trig"] = Failed(32);

    FolderCheck check = CheckTriggerFolder(FOLDER);
    // Adds the unread entries to the same check, so it must run before CountFolder, whose warnings
    // include them.
    AddEntriesNotListed(FOLDER, check);
    EXPECT_EQ(check.listing.outcome, TriggerListingOutcome::Listed);

    struct Expected {
        const char* file;
        TriggerVerdict verdict;
        CommandWordRefusal refusal;
        std::size_t warnings;
    };
    // Eight of the eleven entries match "*.trig", among them the folder sub.trig. Verdict and
    // refusal are separate: again.trig loads, yet its word is taken. A name that Latin-1 cannot
    // spell is shown with an escape.
    const Expected expected[] = {
        {"rules.trig", TriggerVerdict::Loads, CommandWordRefusal::None, 0},
        {"again.trig", TriggerVerdict::Loads, CommandWordRefusal::Taken, 1},
        {"short.trig", TriggerVerdict::ShorterThanHead, CommandWordRefusal::None, 0},
        {"held.trig", TriggerVerdict::HeldOpen, CommandWordRefusal::None, 0},
        // Neither is there to read: the first names the device NUL, the
        // other is gone.
        {"nul.trig", TriggerVerdict::DeviceName, CommandWordRefusal::None, 0},
        {"null.trig", TriggerVerdict::Gone, CommandWordRefusal::None, 0},
        {"\\u0101.trig", TriggerVerdict::NameUnspelt, CommandWordRefusal::None, 0},
        {"sub.trig", TriggerVerdict::IsFolder, CommandWordRefusal::None, 0},
    };
    // The loop indexes both lists together, so a different length must end the test first.
    ASSERT_EQ(check.entries.size(), std::size(expected));
    for (std::size_t i = 0; i < check.entries.size(); ++i) {
        const CheckedEntry& entry = check.entries[i];
        EXPECT_EQ(entry.file, expected[i].file);
        EXPECT_EQ(entry.verdict, expected[i].verdict) << entry.file;
        EXPECT_EQ(entry.refusal, expected[i].refusal) << entry.file;
        EXPECT_EQ(entry.warnings.size(), expected[i].warnings) << entry.file;
        // A reason is given exactly when the entry does not load. again.trig loads, so it has a
        // warning but no reason.
        EXPECT_EQ(entry.reason.empty(), entry.verdict == TriggerVerdict::Loads) << entry.file << ": " << entry.reason;
    }
    // Stops before the first warning is read if there is none.
    ASSERT_EQ(check.entries[1].warnings.size(), 1u);
    EXPECT_EQ(check.entries[1].warnings[0].kind, TriggerWarning::DuplicateWord);
    EXPECT_NE(check.entries[1].warnings[0].text.find("rules.trig"), std::string::npos)
        << "names the file that comes first: " << check.entries[1].warnings[0].text;

    // "*.trig" leaves out the two folders and the misnamed file; the folder
    // named as one of the trigger folder's path is told apart.
    ASSERT_EQ(check.unread.size(), 3u);
    EXPECT_EQ(check.unread[0].file, "old");
    EXPECT_EQ(check.unread[1].file, "plugins");
    EXPECT_EQ(check.unread[2].file, "rules.trig.txt");
    // Both are folders, but they are told for different causes: "old" for the trigger inside it,
    // "plugins" for its likeness to a part of the path.
    EXPECT_NE(check.unread[0].reason, check.unread[1].reason);
    EXPECT_NE(check.unread[1].reason.find("Plugins\\Lumbrels"), std::string::npos) << check.unread[1].reason;

    // The first three counts split the eight listed entries: two load, one answering and one
    // refused, and the other six are skipped. Unread entries count as warnings alone.
    FolderCounts counts = CountFolder(check);
    EXPECT_EQ(counts.answering, 1u);
    EXPECT_EQ(counts.refused, 1u);
    EXPECT_EQ(counts.skipped, 6u);
    EXPECT_EQ(counts.warnings, 4u) << "the duplicate and the three unread entries";
    ClearMemoryListings();
}

}  // namespace
