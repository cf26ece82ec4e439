// How a trigger is found and named at the edges: show's look-up in another
// case, by the short name and through a folder's short form; paths whose
// length sits exactly at the limit of the 8-bit interface; folders and
// files given relative to a drive.
#include "program_run.h"
#include "scratch_directory.h"
#include "test_host.h"
#include "trigger_folder.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::wstring FOLDER = L"Plugins\\Lumbrels\\";

ProgramRun Trigtool(const std::wstring& arguments)
{
    return RunProgram(BesideThisProgram(L"trigtool.exe"), arguments);
}

std::string Shown(const ProgramRun& run)
{
    return "exit " + std::to_string(run.exitCode) + "\n--- out:\n" + run.out + "--- err:\n" + run.err;
}

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// The full path in its long form, which takes any length.
std::wstring LongForm(const std::wstring& path)
{
    wchar_t full[2048];
    DWORD length = GetFullPathNameW(path.c_str(), 2048, full, nullptr);
    if (length == 0 || length >= 2048)
        return L"";
    return L"\\\\?\\" + std::wstring(full, length);
}

bool MakeWideDirectory(const std::wstring& path)
{
    return CreateDirectoryW(LongForm(path).c_str(), nullptr) != 0;
}

// The length of the path resolved against the current directory.
std::size_t ResolvedLength(const std::wstring& path)
{
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    return needed == 0 ? 0 : needed - 1;
}

// The short name the file system gives the entry; empty when none.
std::wstring ShortNameOf(const std::wstring& path)
{
    WIN32_FIND_DATAW found;
    UniqueFindHandle listing(FindFirstFileW(LongForm(path).c_str(), &found));
    return listing.Valid() ? std::wstring(found.cAlternateFileName) : L"";
}

// The short form of a folder path as given (relative stays relative).
std::wstring ShortPathOf(const std::wstring& path)
{
    wchar_t shortForm[2048];
    DWORD length = GetShortPathNameW(path.c_str(), shortForm, 2048);
    return length == 0 || length >= 2048 ? L"" : std::wstring(shortForm, length);
}

struct ShowCase {
    const char* what;
    std::wstring folder;  // where the trigger is written, made when missing
    std::wstring file;    // its name there
    // The path show is given, from the folder and the file's short name.
    std::wstring (*given)(const std::wstring& folder, const std::wstring& file);
};

// show finds the file as the plug-in, listing its folder, would: in any
// case, by its short name, and in a folder whose own path the 8-bit
// interface cannot take, through the folder's short form.
TEST(TriggerLookup, ShowFindsTheFileByAnyNameThePlugInWouldOpen)
{
    const std::wstring deepFolder =
        FOLDER + std::wstring(150, L'd') + L"\\" + std::wstring(150, L'e');  // longer than MAX_PATH as given
    const ShowCase cases[] = {
        {"the name in another case", FOLDER, L"rules.trig",
         [](const std::wstring& folder, const std::wstring&) { return folder + L"RULES.TRIG"; }},
        {"the short name", FOLDER, L"a-rather-long-name.trig",
         [](const std::wstring& folder, const std::wstring& file) { return folder + ShortNameOf(folder + file); }},
        {"a folder whose path is too long by its own name", deepFolder + L"\\", L"rules.trig",
         [](const std::wstring& folder, const std::wstring& file) { return folder + file; }},
        {"a folder whose name the code page cannot write", FOLDER + L"\u0436\u0437\\", L"rules.trig",
         [](const std::wstring& folder, const std::wstring& file) { return folder + file; }},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeTriggerFolder());
        // Each missing folder of the path, outermost first.
        for (std::size_t cut = FOLDER.size(); cut < c.folder.size(); ++cut) {
            if (c.folder[cut] == L'\\') {
                ASSERT_TRUE(MakeWideDirectory(c.folder.substr(0, cut))) << GetLastError();
            }
        }
        ASSERT_TRUE(WriteBytesToWideFile(c.folder + c.file, RawTrigger("rules", "about", "", "hello")));
        std::wstring given = c.given(c.folder, c.file);
        ASSERT_NE(given, c.folder);
        if (c.folder != FOLDER) {  // the case is about a folder that needs its short form
            ASSERT_NE(ShortPathOf(c.folder.substr(0, c.folder.size() - 1)), L"") << "the folder has no short form";
        }

        ProgramRun run = Trigtool(L"show " + QuotedArgument(given));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u) << Narrow(given) << "\n" << Shown(run);
        EXPECT_NE(run.out.find("command word: rules\ndescription: about\n"), std::string::npos) << Shown(run);
    }
}

struct Listed {
    bool seen = false;
    TriggerEntryNaming naming{};
    std::size_t fullPathLength = 0;
    bool pathOpens = false;  // the 8-bit path chosen opens the file
};

void Record(const TriggerFolderEntry& entry, void* context)
{
    Listed& listed = *static_cast<Listed*>(context);
    listed.seen = true;
    listed.naming = entry.naming;
    listed.fullPathLength = entry.fullPathLength;
    UniqueHandle file(entry.path ? CreateFileA(entry.path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                               FILE_ATTRIBUTE_NORMAL, nullptr)
                                 : INVALID_HANDLE_VALUE);
    listed.pathOpens = file.Valid();
}

// The trigger folder with "x\..\" and ".\" steps in front, length
// characters in all: a text that long which resolves to a short path.
std::wstring PaddedFolder(std::size_t length, bool finalSeparator)
{
    std::wstring tail = finalSeparator ? FOLDER : FOLDER.substr(0, FOLDER.size() - 1);
    std::size_t padding = length - tail.size();
    std::wstring folder;
    if (padding % 2 == 1) {
        folder = L"x\\..\\";
        padding -= 5;
    }
    for (; padding > 0; padding -= 2)
        folder += L".\\";
    return folder + tail;
}

struct LengthCase {
    const char* what;
    std::wstring folder;         // as given to the listing
    std::size_t nameLength;      // of the entry's name, ".trig" included
    TriggerEntryNaming naming;   // how the listing names it
    std::size_t fullPathLength;  // 0: not checked
};

// The 8-bit interface opens a path of at most 259 characters, as given and
// as resolved: at 259 the entry is opened by its own name, at 260 by its
// short name; a folder given with ".." segments counts at its given length.
TEST(TriggerLookup, PathsAreNamedByTheirLengthAtTheExactLimit)
{
    constexpr std::size_t LONGEST = MAX_PATH - 1;  // Windows' own limit, not the product's constant
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    const std::size_t resolvedFolder = ResolvedLength(FOLDER);  // with its final backslash
    ASSERT_LT(resolvedFolder + 20, LONGEST);
    std::wstring longGiven;  // a folder given longer than it resolves
    while (longGiven.size() + 5 + FOLDER.size() <= 236)
        longGiven += L"x\\..\\";
    longGiven += FOLDER;
    const LengthCase cases[] = {
        {"resolved to 259 characters", FOLDER, LONGEST - resolvedFolder, TriggerEntryNaming::OwnName, LONGEST},
        {"resolved to 260 characters", FOLDER, LONGEST + 1 - resolvedFolder, TriggerEntryNaming::ShortNameTooLong,
         LONGEST + 1},
        {"given in 259 characters, resolved shorter", longGiven, LONGEST - longGiven.size(),
         TriggerEntryNaming::OwnName, 0},
        {"given in 260 characters, resolved shorter", longGiven, LONGEST + 1 - longGiven.size(),
         TriggerEntryNaming::ShortNameTooLong, 0},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.nameLength, 17u);  // well beyond its short name
        std::wstring name = std::wstring(c.nameLength - 5, L'n') + L".trig";
        ASSERT_TRUE(WriteBytesToWideFile(FOLDER + name, RawTrigger("edge", "about", "", "text")));
        Listed listed;
        // The one entry, picked out of the listing by its name.
        TriggerListingResult result = ListOneTriggerEntry(c.folder.c_str(), name.c_str(), Record, &listed);
        EXPECT_EQ(result.outcome, TriggerListingOutcome::Listed);
        ASSERT_TRUE(listed.seen);
        EXPECT_EQ(static_cast<int>(listed.naming), static_cast<int>(c.naming))
            << "folder of " << c.folder.size() << " characters, name of " << name.size();
        if (c.fullPathLength != 0) {
            EXPECT_EQ(listed.fullPathLength, c.fullPathLength);
        }
        EXPECT_TRUE(listed.pathOpens);
        ASSERT_TRUE(DeleteFileW(LongForm(FOLDER + name).c_str()));
    }
}

// The folder's text is taken up to 260 characters (MAX_PATH), one more is
// refused; with or without its final backslash.
TEST(TriggerLookup, AFolderOfExactlyMaxPathCharactersIsListed)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    ASSERT_TRUE(WriteBytesToWideFile(FOLDER + L"rules.trig", RawTrigger("rules", "about", "", "text")));
    const struct {
        std::size_t length;
        bool finalSeparator;
        TriggerListingOutcome outcome;
    } cases[] = {
        {TRIGGER_FOLDER_MAX_LENGTH, false, TriggerListingOutcome::Listed},
        {TRIGGER_FOLDER_MAX_LENGTH, true, TriggerListingOutcome::Listed},
        {TRIGGER_FOLDER_MAX_LENGTH + 1, false, TriggerListingOutcome::FolderUnusable},
        {TRIGGER_FOLDER_MAX_LENGTH + 1, true, TriggerListingOutcome::FolderUnusable},
    };
    for (const auto& c : cases) {
        std::wstring folder = PaddedFolder(c.length, c.finalSeparator);
        SCOPED_TRACE(std::to_string(c.length) + (c.finalSeparator ? " with" : " without") + " its backslash");
        ASSERT_EQ(folder.size(), c.length);
        std::vector<std::string> seen;
        TriggerListingResult result = ListTriggerFolder(
            folder.c_str(),
            [](const TriggerFolderEntry& entry, void* context) {
                static_cast<std::vector<std::string>*>(context)->push_back(Narrow(entry.name));
            },
            &seen);
        EXPECT_EQ(static_cast<int>(result.outcome), static_cast<int>(c.outcome));
        EXPECT_EQ(seen, c.outcome == TriggerListingOutcome::Listed ? std::vector<std::string>{"rules.trig"}
                                                                   : std::vector<std::string>{});
    }
}

// "C:" is the current folder of drive C, not its root (the scratch folder
// is on drive C): check lists it, and write puts the trigger there.
TEST(TriggerLookup, DriveRelativeFolderAndFileAreTheDrivesCurrentFolder)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_EQ(scratch.Path().substr(0, 2), "C:") << scratch.Path();
    ASSERT_TRUE(WriteBytesToFile("here.trig", RawTrigger("here", "about", "", "text")));

    ProgramRun run = Trigtool(L"check C:");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << Shown(run);
    EXPECT_NE(run.out.find("here.trig"), std::string::npos) << Shown(run);

    run = Trigtool(L"write C:written.trig --name written --description about --text hello");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << Shown(run);
    std::string stored;
    ASSERT_TRUE(ReadBytesFromFile("written.trig", stored)) << ListDirectory(".");
    EXPECT_EQ(stored, RawTrigger("written", "about", "", "hello"));
    EXPECT_EQ(ListDirectory(".").find(".tmp"), std::string::npos) << ListDirectory(".") << "\n"
                                                                  << "a temporary file was left behind";
}

}  // namespace
