// Each kind of entry a trigger folder can hold, against the verdict, the
// reason and the warnings the folder check gives it.
#include "eight_bit_text.h"
#include "trigger_folder_check.h"

#include "scratch_directory.h"
#include "test_host.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>

namespace {

const std::wstring FOLDER = L"Plugins\\Lumbrels\\";

enum class Make { File, Folder, HeldWithoutSharing, HeldSharingReading, HeldForAttributes, ReadOnly };

struct EntryCase {
    std::wstring name;
    std::string bytes;
    Make make;
    TriggerVerdict verdict;
    std::string reason;  // a part of the reason it must give; empty for a trigger that loads
    std::vector<TriggerWarning> warnings;
};

UniqueHandle Hold(const std::wstring& path, Make make)
{
    DWORD access = make == Make::HeldForAttributes ? FILE_READ_ATTRIBUTES : GENERIC_READ;
    DWORD share = make == Make::HeldSharingReading ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
    return UniqueHandle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
}

std::string Narrow(const std::wstring& text)
{
    return EntryNameText(text.c_str());
}

std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

std::vector<TriggerWarning> KindsOf(const std::vector<TriggerWarningNote>& notes)
{
    std::vector<TriggerWarning> kinds;
    for (const TriggerWarningNote& note : notes)
        kinds.push_back(note.kind);
    return kinds;
}

// Whether the file system gives the entry a short name (Wine always does;
// Windows not on a volume with 8.3 names off).
bool HasShortName(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    UniqueFindHandle listing(FindFirstFileW(path.c_str(), &found));
    return listing.Valid() && found.cAlternateFileName[0] != L'\0';
}

// Whether Windows takes the path for a device (older versions do so for
// "nul" with any extension).
bool NamesADevice(const std::wstring& path)
{
    wchar_t full[MAX_PATH];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH && std::wcsncmp(full, L"\\\\.\\", 4) == 0;
}

TEST(FolderEntries, EachKindOfEntryGetsItsVerdictReasonAndWarnings)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());

    std::wstring longName = std::wstring(245, L'l') + L".trig";  // its path is too long by this name
    std::string fullField(256, 'w');                             // a name field without its NUL
    std::vector<EntryCase> cases = {
        {L"good.trig", RawTrigger("good", "about", "Menu", "hello"), Make::File, TriggerVerdict::Loads, "", {}},
        {L"short.trig",
         std::string(100, 'x'),
         Make::File,
         TriggerVerdict::ShorterThanHead,
         "it is 100 bytes, shorter than the 768-byte head of a trigger file: this is a text file, not a trigger: "
         "rename it to a name ending in .txt, then write the trigger from it with trigtool write --text-file",
         {}},
        {L"noise.trig",
         std::string("\x01\x00\xff\x10", 4),
         Make::File,
         TriggerVerdict::ShorterThanHead,
         "it is 4 bytes, shorter than the 768-byte head of a trigger file: it is no trigger: write it again with "
         "Sornak or trigtool write, or delete it",
         {}},
        // A text saved from Notepad under a trigger's name loads, its first
        // 256 bytes a command word: told as a text, without the byte noise.
        {L"notes.trig",
         Repeated("Welcome to the hub!\r\nRead the rules first.\r\n", 30),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::PlainText}},
        {L"notes16.trig",
         "\xff\xfe" + Repeated(std::string("W\0e\0l\0c\0o\0m\0e\0\r\0\n\0", 18), 60),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::PlainText}},
        {L"one-byte.trig", "x", Make::File, TriggerVerdict::ShorterThanHead, "it is 1 bytes", {}},
        {L"empty.trig", "", Make::File, TriggerVerdict::Empty, "it is empty", {}},
        {L"held.trig",
         RawTrigger("held", "about", "", "text"),
         Make::HeldWithoutSharing,
         TriggerVerdict::HeldOpen,
         "another program holds it open without sharing it",
         {}},
        {L"held-shared.trig",
         RawTrigger("shared", "about", "", "text"),
         Make::HeldSharingReading,
         TriggerVerdict::HeldOpen,
         "holds it open",
         {}},
        {L"held-attributes.trig",
         RawTrigger("attributes", "about", "", "text"),
         Make::HeldForAttributes,
         TriggerVerdict::Loads,
         "",
         {}},
        {L"x.trig", "", Make::Folder, TriggerVerdict::IsFolder, "it is a folder, not a file", {}},
        {L"read-only.trig", RawTrigger("readonly", "about", "", "text"), Make::ReadOnly, TriggerVerdict::Loads, "", {}},
        {longName,
         RawTrigger("long", "about", "", "text"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::OpenedByShortName}},
        {L"pipe.trig",
         RawTrigger("pipe", "about", "", "a|$Quit b"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::PipeInText}},
        {L"space.trig",
         RawTrigger("two words", "about", "", "text"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::BlankInWord}},
        {L"eight-bit.trig",
         RawTrigger("cafe", "about", "", "caf\xe9"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::EightBitInText}},
        {L"eight-bit-word.trig",
         RawTrigger("caf\xe9", "about", "", "text"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::EightBitInWord}},
        {L"empty-text.trig",
         RawTrigger("quiet", "about", "", ""),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::EmptyText}},
        {L"empty-word.trig",
         RawTrigger("", "about", "", "text"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::EmptyWord}},
        {L"bang.trig",
         RawTrigger("!bang", "about", "", "text"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::BangInWord}},
        {L"reserved.trig",
         RawTrigger("a$b", "about", "", "text"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::ReservedInWord}},
        {L"no-end.trig",
         RawTrigger(fullField, "about", "", "text"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::FieldWithoutEnd}},
        {L"no-description.trig",
         RawTrigger("nodesc", "", "", "text"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::EmptyDescription}},
        {L"broken-description.trig",
         RawTrigger("brokendesc", "two\r\nlines", "", "text"),
         Make::File,
         TriggerVerdict::Loads,
         "",
         {TriggerWarning::BrokenDescription}},
    };
    // A name the 8-bit code page cannot write: loads by its short name where
    // there is one, else it is skipped for its name.
    std::wstring unspelt = L"\u0436.trig";
    ASSERT_TRUE(WriteBytesToWideFile(FOLDER + unspelt, RawTrigger("zhe", "about", "", "text")));
    if (HasShortName(FOLDER + unspelt))
        cases.push_back({unspelt, "", Make::File, TriggerVerdict::Loads, "", {TriggerWarning::OpenedByShortName}});
    else
        cases.push_back({unspelt, "", Make::File, TriggerVerdict::NameUnspelt, "it has no short name", {}});

    // A name Windows takes for a device: opening it opens the device, which
    // holds nothing, and not the file the listing shows.
    std::wstring device = L"nul.trig";
    ASSERT_TRUE(WriteBytesToWideFile(FOLDER + device, RawTrigger("nul", "about", "", "text")));
    if (NamesADevice(FOLDER + device))
        cases.push_back(
            {device, "", Make::File, TriggerVerdict::DeviceName, "Windows takes its name for the device", {}});
    else
        cases.push_back({device, "", Make::File, TriggerVerdict::Loads, "", {}});

    std::vector<UniqueHandle> holders;
    for (const EntryCase& c : cases) {
        std::wstring path = FOLDER + c.name;
        if (c.name == unspelt || c.name == device)
            continue;
        if (c.make == Make::Folder) {
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr)) << Narrow(c.name);
            continue;
        }
        ASSERT_TRUE(WriteBytesToWideFile(path, c.bytes)) << Narrow(c.name);
        if (c.make == Make::ReadOnly) {
            ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        if (c.make == Make::HeldWithoutSharing || c.make == Make::HeldSharingReading ||
            c.make == Make::HeldForAttributes) {
            holders.push_back(Hold(path, c.make));
            ASSERT_TRUE(holders.back().Valid()) << Narrow(c.name);
        }
    }
    // Two files with one command word: the later in the plug-in's order is told
    // which comes first.
    ASSERT_TRUE(WriteBytesToWideFile(FOLDER + L"twin-a.trig", RawTrigger("twin", "first", "", "a")));
    ASSERT_TRUE(WriteBytesToWideFile(FOLDER + L"twin-b.trig", RawTrigger("twin", "second", "", "b")));

    FolderCheck check = CheckTriggerFolder(TRIGGER_FOLDER_WIDE);
    EXPECT_EQ(check.listing.outcome, TriggerListingOutcome::Listed);
    std::map<std::string, const CheckedEntry*> byFile;
    std::vector<std::string> twins;
    for (const CheckedEntry& entry : check.entries) {
        byFile[entry.file] = &entry;
        if (entry.file.rfind("twin-", 0) == 0)
            twins.push_back(entry.file);
    }
    EXPECT_EQ(check.entries.size(), cases.size() + 2);

    for (const EntryCase& c : cases) {
        std::string file = Narrow(c.name);
        SCOPED_TRACE(file);
        auto found = byFile.find(file);
        ASSERT_NE(found, byFile.end()) << "not listed";
        const CheckedEntry& entry = *found->second;
        EXPECT_EQ(entry.verdict, c.verdict) << entry.reason;
        if (c.reason.empty())
            EXPECT_EQ(entry.reason, "");
        else
            EXPECT_NE(entry.reason.find(c.reason), std::string::npos) << entry.reason;
        EXPECT_EQ(KindsOf(entry.warnings), c.warnings);
    }

    // Hubs refuse the words that cannot be typed, and the later of two.
    EXPECT_EQ(byFile["space.trig"]->refusal, CommandWordRefusal::Blank);
    EXPECT_EQ(byFile["empty-word.trig"]->refusal, CommandWordRefusal::Empty);
    EXPECT_EQ(byFile["good.trig"]->refusal, CommandWordRefusal::None);
    ASSERT_EQ(twins.size(), 2u);
    EXPECT_EQ(byFile[twins[0]]->refusal, CommandWordRefusal::None);
    EXPECT_EQ(byFile[twins[1]]->refusal, CommandWordRefusal::Taken);
    EXPECT_TRUE(byFile[twins[0]]->warnings.empty());
    ASSERT_EQ(KindsOf(byFile[twins[1]]->warnings), std::vector<TriggerWarning>{TriggerWarning::DuplicateWord});
    EXPECT_NE(byFile[twins[1]]->warnings[0].text.find("of " + twins[0] + ", which comes first"), std::string::npos)
        << byFile[twins[1]]->warnings[0].text;
}

// Where no short name exists (a Windows volume with 8.3 names off), a path
// too long by the long name is still tried, and the reader's refusal is
// put down to its length; a name the code page cannot write is skipped for
// its name. Wine always gives short names, so the entries are made by hand
// for a real file.
TEST(FolderEntries, WithoutAShortNameTooLongAndUnwritableNamesAreSkippedForThat)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    std::wstring name = std::wstring(250, L'n') + L".trig";
    ASSERT_TRUE(WriteBytesToWideFile(FOLDER + name, RawTrigger("long", "about", "", "text")));
    std::string path = ".\\Plugins\\Lumbrels\\" + std::string(250, 'n') + ".trig";

    TriggerFolderEntry tooLong{name.c_str(),
                               L"",
                               FILE_ATTRIBUTE_NORMAL,
                               0,
                               TriggerEntryNaming::OwnNameTooLong,
                               ShortNameProblem::Missing,
                               scratch.Path().size() + 1 + path.size() - 2,
                               path.c_str()};
    TriggerFile file;
    TriggerEntryCheck check = CheckTriggerEntry(tooLong, file);
    EXPECT_EQ(check.verdict, TriggerVerdict::PathTooLong);
    std::string reason = SkipReasonText(tooLong, check);
    EXPECT_NE(reason.find("its path is too long to open"), std::string::npos) << reason;
    EXPECT_NE(reason.find("it has no short name"), std::string::npos) << reason;

    TriggerFolderEntry unspelt{
        L"\u0436.trig", L"", FILE_ATTRIBUTE_NORMAL, 0, TriggerEntryNaming::Unreachable, ShortNameProblem::Missing, 30,
        nullptr};
    check = CheckTriggerEntry(unspelt, file);
    EXPECT_EQ(check.verdict, TriggerVerdict::NameUnspelt);
    EXPECT_EQ(SkipReasonText(unspelt, check),
              "its name cannot be written in the hub's 8-bit code page, and it has no short name (short names can "
              "be off for a volume): give it a name of characters the code page has");
    EXPECT_EQ(EntryNameText(unspelt.name), "\\u0436.trig");
}

}  // namespace
