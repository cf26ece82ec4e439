// trigtool's command lines over trigger folders in memory: each verb's exit
// code and the lines it tells, as the tool's own code makes them natively.
#include "memory_file.h"
#include "trigger_file_bytes.h"
#include "triggerfolder_platform_stand_in.h"
#include "common_platform_stand_in.h"
#include "trigtool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The same folder in two spellings: the narrow one prefixes the keys of MemoryFolder(), where
// files' bytes are kept, the wide one is a key of MemoryListings(), which gives the names in a
// folder. A file that check is to find needs an entry under both, so change the two together.
const std::string IN = ".\\Plugins\\Lumbrels\\";
constexpr const wchar_t* FOLDER = L".\\Plugins\\Lumbrels\\";

struct ToolRun {
    int code;
    std::string output, error;
};

ToolRun Trigtool(std::vector<std::wstring> arguments)
{
    // Both buffers outlive a run, so text left by an earlier command line could satisfy a later
    // search.
    NativeOutput().clear();
    NativeError().clear();
    arguments.insert(arguments.begin(), L"trigtool");
    std::vector<wchar_t*> argv;
    // argv points into the strings' own storage, so the program's name has to be inserted before
    // this loop and the loop must go by reference: a later insert could move the strings, and a
    // copy's data would be gone after each pass.
    for (std::wstring& argument : arguments)
        argv.push_back(argument.data());
    int code = RunTrigtool(static_cast<int>(argv.size()), argv.data());
    return {code, NativeOutput(), NativeError()};
}

class NativeTrigtool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearMemoryListings();
        MemoryListings()[L".\\"].entries = {{L"Plugins", L"", 0x10}};
        MemoryListings()[FOLDER].entries = {{L"rules.trig"}};
        MemoryFolder()[IN + "rules.trig"] = TriggerFileBytes("rules", "Shows the rules", "", "Be nice.");
        // Given an entry so that the refusal of nul.txt rests on its name and not on a missing
        // file; missing.txt has no entry and gets error 2.
        MemoryFolder()["nul.txt"] = "";
    }
    void TearDown() override { ClearMemoryListings(); }
};

TEST_F(NativeTrigtool, EachCommandLineGivesItsExitCodeAndTellsWhy)
{
    struct Case {
        const char* what;
        std::vector<std::wstring> arguments;
        int code;
        std::string told;  // in standard output, or error when the code is not 0
    };
    const Case cases[] = {
        {"no command", {}, TOOL_USAGE, "no command given"},
        {"a mistyped verb", {L"chek"}, TOOL_USAGE, "unknown command"},
        {"the help", {L"check", L"--help"}, TOOL_DONE, "exit codes"},
        {"an option for check", {L"check", L"--all"}, TOOL_USAGE, "check takes no option such as --all"},
        {"the default folder", {L"check"}, TOOL_DONE, "rules.trig: loads as !rules"},
        {"a folder not there", {L"check", L"nothere"}, TOOL_REFUSED, "nothere: there is no such folder\n"},
        {"show", {L"show", L".\\Plugins\\Lumbrels\\rules.trig"}, TOOL_DONE, "command word: rules"},
        {"show a file not there",
         {L"show", L".\\Plugins\\Lumbrels\\other.trig"},
         TOOL_REFUSED,
         "there is no such file"},
        {"write a colon",
         {L"write", L"x.trig", L"--name", L"a:b", L"--description", L"d", L"--text", L"t"},
         TOOL_REFUSED,
         "Name field can't contain ':'!"},
        {"write without a text",
         {L"write", L"x.trig", L"--name", L"x", L"--description", L"d"},
         TOOL_USAGE,
         "one of --text and --text-file"},
        {"a text file not there",
         {L"write", L"x.trig", L"--name", L"x", L"--description", L"d", L"--text-file", L"missing.txt"},
         TOOL_REFUSED,
         "cannot open missing.txt (error 2)"},
        {"a device for a text file",
         {L"write", L"x.trig", L"--name", L"x", L"--description", L"d", L"--text-file", L"nul.txt"},
         TOOL_REFUSED,
         "nul.txt is the device NUL, not a file"},
        {"write a character the code page lacks",
         {L"write", L"x.trig", L"--name", L"x", L"--description", L"d", L"--text", L"a\u0436"},
         TOOL_REFUSED,
         "U+0436"},
        // The save's order tells the first fault, though the text is read
        // before any is judged.
        {"a colon before a text file not there",
         {L"write", L"x.trig", L"--name", L"a:b", L"--description", L"d", L"--text-file", L"missing.txt"},
         TOOL_REFUSED,
         "trigtool: Name field can't contain ':'!\n"},
        {"an empty description before a character the code page lacks",
         {L"write", L"x.trig", L"--name", L"x", L"--description", L"", L"--text", L"a\u0436"},
         TOOL_REFUSED,
         "trigtool: Description field can't be empty!\n"},
    };
    // SetUp runs once for the whole table, so the cases share one folder; every write case here
    // expects a refusal or a usage error and should leave nothing behind for the next.
    for (const Case& c : cases) {
        ToolRun run = Trigtool(c.arguments);
        EXPECT_EQ(run.code, c.code) << c.what << "\n" << run.output << run.error;
        const std::string& told = c.code == TOOL_DONE ? run.output : run.error;
        EXPECT_NE(told.find(c.told), std::string::npos) << c.what << ": told\n" << told;
    }
}

TEST_F(NativeTrigtool, CheckCountsWhatThePlugInSkipsAndRefuses)
{
    // Replaces SetUp's listing: rules.trig comes first and takes the word, again.trig loads but
    // asks for the same word, and short.trig ends long before byte 768, where a body starts. One
    // of three is left to answer, and the exit code is still a refusal.
    MemoryListings()[FOLDER].entries = {{L"rules.trig"}, {L"again.trig"}, {L"short.trig"}};
    MemoryFolder()[IN + "again.trig"] = TriggerFileBytes("rules", "Again", "", "Be nicer.");
    MemoryFolder()[IN + "short.trig"] = std::string(100, '\x01');
    ToolRun run = Trigtool({L"check"});
    EXPECT_EQ(run.code, TOOL_REFUSED) << run.output << run.error;
    EXPECT_NE(run.output.find("again.trig: loads, but hubs refuse its command word !rules"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("short.trig: skipped"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("1 trigger will answer"), std::string::npos) << run.output;
}

TEST_F(NativeTrigtool, AWrittenTriggerIsReadBackAsTheEditorWouldSaveIt)
{
    ToolRun written = Trigtool({L"write", L".\\Plugins\\Lumbrels\\new.trig", L"--name", L"new", L"--description",
                                L"A new one", L"--text", L"caf\u00e9"});
    ASSERT_EQ(written.code, TOOL_DONE) << written.output << written.error;
    // Compares the whole file, header included: U+00E9 from the command line must come out as the
    // one byte E9, and the third text, for which no option was given, as empty.
    EXPECT_EQ(MemoryFolder()[IN + "new.trig"], TriggerFileBytes("new", "A new one", "", "caf\xE9"));
    ToolRun shown = Trigtool({L"show", L".\\Plugins\\Lumbrels\\new.trig"});
    EXPECT_EQ(shown.code, TOOL_DONE) << shown.error;
    EXPECT_NE(shown.output.find("description: A new one"), std::string::npos) << shown.output;

    // A text file in UTF-8 with its mark is converted; one that is not
    // UTF-8 is refused with its line.
    MemoryFolder()["text.txt"] = "\xEF\xBB\xBF"
                                 "caf\xC3\xA9\r\n";
    MemoryFolder()["broken.txt"] = "fine\nnot \xC3 UTF-8\n";
    ToolRun fromFile = Trigtool({L"write", L".\\Plugins\\Lumbrels\\file.trig", L"--name", L"file", L"--description",
                                 L"d", L"--text-file", L"text.txt"});
    ASSERT_EQ(fromFile.code, TOOL_DONE) << fromFile.error;
    // The body starts at byte 768. The mark is gone, C3 A9 has become E9 and the CR LF is kept.
    // The assertion above must come first, as substr throws on a file shorter than 768 bytes.
    EXPECT_EQ(MemoryFolder()[IN + "file.trig"].substr(768), "caf\xE9\r\n");
    // broken.txt has no mark, so the option names its encoding.
    ToolRun broken = Trigtool({L"write", L".\\Plugins\\Lumbrels\\broken.trig", L"--name", L"b", L"--description", L"d",
                               L"--text-file", L"broken.txt", L"--text-encoding", L"UTF-8"});
    EXPECT_EQ(broken.code, TOOL_REFUSED);
    EXPECT_NE(broken.error.find("broken.txt, line 2: bytes that are not UTF-8"), std::string::npos) << broken.error;
}

}  // namespace
