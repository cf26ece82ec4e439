// trigtool.exe run as an operator runs it: what each verb prints, on which
// stream, and its exit code; write's refusals in the editor's words.
#include "program_run.h"
#include "scratch_directory.h"
#include "test_host.h"
#include "trigger_file.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

ProgramRun Trigtool(const std::wstring& arguments)
{
    return RunProgram(BesideThisProgram(L"trigtool.exe"), arguments);
}

std::string Shown(const ProgramRun& run)
{
    return "exit " + std::to_string(run.exitCode) + "\n--- out:\n" + run.out + "--- err:\n" + run.err;
}

bool PutTrigger(const std::string& file, std::string_view bytes)
{
    return WriteBytesToFile("Plugins\\Lumbrels\\" + file, bytes);
}

struct CommandCase {
    const char* what;
    std::function<bool()> prepare;  // in a fresh folder holding Plugins\Lumbrels
    std::wstring arguments;
    DWORD exitCode;
    std::string out;  // a part of standard output it must print ("" for none at all)
    std::string err;  // a part of standard error it must print ("" for none at all)
};

TEST(TrigtoolCommand, EachVerbPrintsWhatItShouldAndExitsWithItsCode)
{
    auto good = [] { return PutTrigger("good.trig", RawTrigger("good", "about", "Menu", "hello")); };
    const CommandCase cases[] = {
        {"a folder where every trigger loads", good, L"check", 0,
         "good.trig: loads as !good\n    help line text: about\n    menu title: Menu\n    text: 5 bytes\n"
         "1 trigger will load, 0 files will be skipped, 0 warnings\n",
         ""},
        {"a trigger with a warning", [] { return PutTrigger("pipe.trig", RawTrigger("pipe", "about", "", "a|b")); },
         L"check", 1, "Warnings:\n  pipe.trig: the text holds \"|\"", ""},
        {"a file that is skipped", [] { return PutTrigger("short.trig", "short"); }, L"check", 2,
         "short.trig: skipped: it is 5 bytes, shorter than the 768-byte head of a trigger file\n"
         "0 triggers will load, 1 file will be skipped, 0 warnings\n",
         ""},
        {"an empty folder", [] { return true; }, L"check", 0, "  (none)\n0 triggers will load", ""},
        {"another folder given", [] { return MakeDirectory("other") && WriteBytesToFile("other\\o.trig", "x"); },
         L"check other", 2, "Trigger files in other,", ""},
        {"a folder that is not there", [] { return true; }, L"check missing", 2, "",
         "trigtool: cannot read the folder missing: there is no such folder"},
        {"two folders", [] { return true; }, L"check a b", 3, "", "check takes one folder at most"},
        {"an unknown verb", [] { return true; }, L"list", 3, "", "unknown command"},
        {"no verb", [] { return true; }, L"", 3, "", "no command given"},
        {"the version", [] { return true; }, L"--version", 0, "trigtool " PROJECT_VERSION "\n", ""},
        {"the help", [] { return true; }, L"--help", 0, "exit codes:\n  0  done", ""},
        {"show a trigger", good, L"show Plugins\\Lumbrels\\good.trig", 0,
         "command word: good\ndescription: about\nmenu title: Menu\ntext: 5 bytes\n    hello\n"
         "The plug-in hands the hub:\n  help line: !good\\t\\t\\t-\\tabout\n"
         "  menu entry: $UserCommand 1 1 Menu$<%[mynick]> !good&#124;|\n"
         "  reply in main chat, with the speaker Bot:\n    <Bot> hello|\n",
         ""},
        {"show a trigger whose path is too long by its own name, opened by its short name as the plug-in does",
         [] {
             return WriteBytesToWideFile(L"Plugins\\Lumbrels\\" + std::wstring(245, L'l') + L".trig",
                                         RawTrigger("long", "about", "", "hello"));
         },
         L"show Plugins\\Lumbrels\\" + std::wstring(245, L'l') + L".trig", 0,
         "command word: long\ndescription: about\nmenu title: none\ntext: 5 bytes\n    hello\n", ""},
        {"show a file too short to be a trigger", [] { return PutTrigger("short.trig", "short"); },
         L"show Plugins\\Lumbrels\\short.trig", 2, "",
         "cannot be read as a trigger: it is 5 bytes, shorter than the 768-byte head"},
        {"write without a name", [] { return true; }, L"write n.trig --name \"\" --description d --text t", 2, "",
         "trigtool: Name field can't be empty!\n"},
        {"write a name with a colon", [] { return true; }, L"write n.trig --name a:b --description d --text t", 2, "",
         "trigtool: Name field can't contain ':'!\n"},
        {"write without a description", [] { return true; }, L"write n.trig --name n --description \"\" --text t", 2,
         "", "trigtool: Description field can't be empty!\n"},
        {"write without a text", [] { return true; }, L"write n.trig --name n --description d --text \"\"", 2, "",
         "trigtool: Trigger text field can't be empty!\n"},
        {"write over a read-only trigger",
         [] { return WriteBytesToFile("n.trig", "old") && SetFileAttributesA("n.trig", FILE_ATTRIBUTE_READONLY); },
         L"write n.trig --name n --description d --text t", 2, "", "trigtool: n.trig: Could not create file!\n"},
        {"write a name longer than a field", [] { return true; },
         L"write n.trig --name " + std::wstring(256, L'n') + L" --description d --text t", 2, "",
         "--name is longer than the 255 bytes a field holds"},
        {"write without its options", [] { return true; }, L"write n.trig --name n", 3, "",
         "write needs --name, --description and one of --text and --text-file"},
        {"write", [] { return true; }, L"write n.trig --name n --description d --text t", 0,
         "n.trig: Saved successfully.\n", ""},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeTriggerFolder());
        ASSERT_TRUE(c.prepare());
        ProgramRun run = Trigtool(c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
        if (c.out.empty())
            EXPECT_EQ(run.out, "") << Shown(run);
        else
            EXPECT_NE(run.out.find(c.out), std::string::npos) << Shown(run);
        if (c.err.empty())
            EXPECT_EQ(run.err, "") << Shown(run);
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << Shown(run);
        SetFileAttributesA("n.trig", FILE_ATTRIBUTE_NORMAL);
    }
}

// What write stores is what the editor stores: the three fields and the
// text byte for byte, CR LF and 8-bit characters included.
TEST(TrigtoolCommand, WriteStoresTheFieldsAndTheTextFileByteForByte)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    const std::string text = "line one\r\ncaf\xe9 \x80 |$\r\n\ttabbed";
    ASSERT_TRUE(WriteBytesToFile("text.bin", text));
    ProgramRun run = Trigtool(L"write rules.trig --name rules --description \"The rules\" --title \"Hub rules\" "
                              L"--text-file text.bin");
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0u) << Shown(run);

    std::string stored;
    ASSERT_TRUE(ReadBytesFromFile("rules.trig", stored));
    EXPECT_EQ(stored, RawTrigger("rules", "The rules", "Hub rules", text));

    run = Trigtool(L"write plain.trig --name plain --description d --text \"one line\"");
    ASSERT_EQ(run.exitCode, 0u) << Shown(run);
    ASSERT_TRUE(ReadBytesFromFile("plain.trig", stored));
    EXPECT_EQ(stored, RawTrigger("plain", "d", "", "one line"));
}

// A script reading trigtool's output through a pipe that closed (or from a
// full disk) must not take a cut listing for a whole one.
TEST(TrigtoolCommand, OutputThatCannotBeWrittenIsAFailure)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0)) << GetLastError();
    UniqueHandle writer(writeEnd);
    CloseHandle(readEnd);  // every write into the pipe now fails
    ProgramRun run = RunProgram(BesideThisProgram(L"trigtool.exe"), L"--help", 60000, writer.Get());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2u) << Shown(run);
    EXPECT_NE(run.err.find("trigtool: could not write the output"), std::string::npos) << Shown(run);
}

}  // namespace
