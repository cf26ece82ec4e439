// Each finding a command mends ends with "run: COMMAND": the command is
// taken as printed, run through cmd /c in the folder where it was shown
// (the hub's folder, trigtool.exe beside it as the zip lays it out), and
// check then finds the mistake gone and nothing new.
#include "program_run.h"
#include "scratch_directory.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the real trigtool.exe and cmd.exe in a scratch hub folder to prove that the commands
// printed with findings work when pasted. A case puts its files there with MakeHubFolder, check or
// write prints the findings, CommandOf or CommandsOf cuts the commands out of the output, and cmd
// runs them before check looks again. The process's current directory ties the steps together:
// paths are relative to it and started programs inherit it, so the scratch folder must come first,
// then the hub folder, then any run. Shown adds a run's whole output to failure messages.
std::string Shown(const ProgramRun& run)
{
    return "exit " + std::to_string(run.exitCode) + "\n--- out:\n" + run.out + "--- err:\n" + run.err;
}

// Starts the copy in the current directory, so MakeHubFolder must have put it there first.
ProgramRun Trigtool(const std::wstring& arguments)
{
    return RunProgram(L"trigtool.exe", arguments);
}

// The file is named from the trigger folder and may lie in a sub-folder such as old.trig\a.trig,
// which must exist already. The bytes are a string_view with its own length, so NUL bytes inside a
// trigger are written too.
bool PutTrigger(const std::string& file, std::string_view bytes)
{
    return WriteBytesToFile("Plugins\\Lumbrels\\" + file, bytes);
}

// 8-bit output of the tools back into the text cmd is given, as a console
// window shows and a paste types it.
std::wstring Wide(const std::string& text)
{
    // This call only measures; the one below converts into the string of that size. As the length
    // is given, no closing NUL is counted. An empty text gives length 0 and so an empty result.
    // CP_ACP turns the byte \xe9 of the output into the character that cmd then finds in a file
    // name.
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// The command at the end of the first line of output holding finding;
// empty when that line has none.
std::string CommandOf(const std::string& output, const std::string& finding)
{
    // The search for the command starts at the finding, so a command on an earlier line is not
    // taken for this one.
    std::size_t at = output.find(finding);
    if (at == std::string::npos)
        return "";
    std::size_t end = output.find('\n', at);
    // The last line may have no line end; npos then takes the rest of the output.
    std::string line = output.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::size_t run = line.find(": run: ");
    // 7 is the length of ": run: ", so the result starts with the command itself.
    return run == std::string::npos ? "" : line.substr(run + 7);
}

// The full path to cmd.exe, so that what runs does not depend on the PATH or on a file in the
// scratch folder.
std::wstring CommandPrompt()
{
    wchar_t folder[MAX_PATH];
    // The length returned leaves out the closing NUL, so it can be used as the string's length
    // directly.
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length) + L"\\cmd.exe";
}

// The order is word, description, title, text. This trigger has nothing to warn of, so any finding
// after a fix comes from the case's own files.
const std::string GOOD = RawTrigger("good", "about", "", "hello");

// A fresh hub's folder in the current one, as the zip lays it out: its
// Plugins\Lumbrels\ and trigtool.exe, then what the case puts there, then
// good.trig, a trigger that answers.
::testing::AssertionResult MakeHubFolder(const std::function<bool()>& prepare)
{
    // Must come first, because prepare and PutTrigger write into this folder. Each step has its
    // own message, so a failed setup is not mistaken for a failed fix.
    if (!MakeTriggerFolder())
        return ::testing::AssertionFailure() << "Plugins\\Lumbrels\\ not made";
    // TRUE makes the copy fail when the file is there already, so a folder that is not fresh is
    // reported instead of used.
    if (!CopyFileW(BesideThisProgram(L"trigtool.exe").c_str(), L"trigtool.exe", TRUE))
        return ::testing::AssertionFailure() << "trigtool.exe not copied: error " << GetLastError();
    // prepare may be empty, as in the last test, and is then skipped.
    if (prepare && !prepare())
        return ::testing::AssertionFailure() << "the case's files not put there";
    if (!PutTrigger("good.trig", GOOD))
        return ::testing::AssertionFailure() << "good.trig not written";
    return ::testing::AssertionSuccess();
}

// Rows are filled by position, so the order of the fields matters. startOnly has a default, and
// only the row with the long name sets it.
struct FixCase {
    const char* what;
    std::function<bool()> prepare;  // in a fresh hub's folder holding Plugins\Lumbrels\ and trigtool.exe
    std::wstring shownBy;           // the trigtool command that shows the finding
    std::string finding;            // the start of its line
    std::string command;            // the command it must end with
    bool startOnly = false;         // the command's start only: a short name is the file system's choice
};

// A mistake of each kind the folder check tells, the command that mends it
// typed in the hub's folder, run as cmd runs a pasted line.
TEST(FixCommandRun, EachFixRunsAsShownAndLeavesNoFinding)
{
    // The trigger folder as check prints it when run in the hub's folder, with the closing
    // backslash, so that file names can be added directly.
    const std::string F = ".\\Plugins\\Lumbrels\\";
    // A new word also names the new file, and the old file is deleted after the write: !!help in
    // x.trig becomes help.trig, then x.trig goes. Where the file keeps its name, as with
    // motd.trig, there is no del, for it would remove what was just written. Values with blanks or
    // cmd's own characters are in quotes, the others are not.
    const FixCase cases[] = {
        {"a command word with a blank, in a file name with blanks and an ampersand",
         [] { return PutTrigger("R&D hours.trig", RawTrigger("opening hours", "When we are open", "", "9-17")); },
         L"check", "  R&D hours.trig: the command word !opening hours holds a blank",
         "trigtool write " + F + "opening-hours.trig --from \"" + F +
             "R&D hours.trig\" --name opening-hours && del \"" + F + "R&D hours.trig\""},
        {"an empty command word", [] { return PutTrigger("motd.trig", RawTrigger("", "about", "", "x")); }, L"check",
         "  motd.trig: the command word is empty",
         "trigtool write " + F + "motd.trig --from " + F + "motd.trig --name motd"},
        {"a word that starts with !", [] { return PutTrigger("x.trig", RawTrigger("!!help", "about", "", "x")); },
         L"check", "  x.trig: the command word starts with",
         "trigtool write " + F + "help.trig --from " + F + "x.trig --name help && del " + F + "x.trig"},
        {"a word with $", [] { return PutTrigger("price.trig", RawTrigger("pri$e", "about", "", "x")); }, L"check",
         "  price.trig: the command word !pri$e holds",
         "trigtool write " + F + "prie.trig --from " + F + "price.trig --name prie && del " + F + "price.trig"},
        {"a word used twice",
         [] {
             // zrules.trig comes after rules.trig, so it is the one hubs refuse and the one that
             // gets the new word; rules is taken, hence rules-2.
             return PutTrigger("rules.trig", RawTrigger("rules", "The rules", "Rules", "Be nice")) &&
                    PutTrigger("zrules.trig", RawTrigger("rules", "Other", "", "Other."));
         },
         L"check", "  zrules.trig: !rules is also the command word of rules.trig",
         "trigtool write " + F + "rules-2.trig --from " + F + "zrules.trig --name rules-2 && del " + F + "zrules.trig"},
        {"a description without its NUL",
         [] { return PutTrigger("long.trig", RawTrigger("long", std::string(256, 'd'), "", "x")); }, L"check",
         "  long.trig: the description fills its 256 bytes",
         "trigtool write " + F + "long.trig --from " + F + "long.trig"},
        {"an empty description, the title taken",
         [] { return PutTrigger("faq.trig", RawTrigger("faq", "", "Questions & answers", "x")); }, L"check",
         "  faq.trig: the description is empty",
         "trigtool write " + F + "faq.trig --from " + F + "faq.trig --description \"Questions & answers\""},
        {"a description with a TAB and a |",
         [] { return PutTrigger("d.trig", RawTrigger("d", "one\ttwo | three", "", "x")); }, L"check",
         "  d.trig: the description holds",
         "trigtool write " + F + "d.trig --from " + F + "d.trig --description \"one two / three\""},
        {"a description in UTF-8 with cmd's own characters",
         [] { return PutTrigger("d.trig", RawTrigger("d", "Caf\xc3\xa9 & <bar> ^ (open)", "", "x")); }, L"check",
         "  d.trig: the description looks like UTF-8",
         "trigtool write " + F + "d.trig --from " + F + "d.trig --description \"Caf\xe9 & <bar> ^ (open)\""},
        {"a title in UTF-8", [] { return PutTrigger("t.trig", RawTrigger("t", "about", "\xc2\xbb Top", "x")); },
         L"check", "  t.trig: the menu title looks like UTF-8",
         "trigtool write " + F + "t.trig --from " + F + "t.trig --title \"\xbb Top\""},
        {"a command word in UTF-8, in the file name Sornak gave it",
         [] { return PutTrigger("caf\xc3\xa9.trig", RawTrigger("caf\xc3\xa9", "about", "", "x")); }, L"check",
         "  caf\xc3\xa9.trig: the command word looks like UTF-8",
         "trigtool write " + F + "caf\xe9.trig --from " + F + "caf\xc3\xa9.trig --name caf\xe9 && del " + F +
             "caf\xc3\xa9.trig"},
        {"an empty text", [] { return PutTrigger("e.trig", RawTrigger("e", "Say hello", "", "")); }, L"check",
         "  e.trig: the text is empty", "trigtool write " + F + "e.trig --from " + F + "e.trig --text \"Say hello\""},
        {"a | in the text", [] { return PutTrigger("p.trig", RawTrigger("p", "about", "", "a|b")); }, L"check",
         "  p.trig: the text holds \"|\"", "trigtool write " + F + "p.trig --from " + F + "p.trig --escape-pipes"},
        {"a text in UTF-8",
         [] {
             // Three different characters that code page 1252 has. Read as UTF-8 they become
             // single bytes, which leave a note behind but no warning, so the check afterwards can
             // pass.
             return PutTrigger("faq.trig", RawTrigger("faq", "about", "", "Caf\xc3\xa9 \xe2\x82\xac\r\n2 \xc2\xbb"));
         },
         L"check", "  faq.trig: the text looks like UTF-8",
         "trigtool write " + F + "faq.trig --from " + F + "faq.trig --text-encoding utf-8"},
        {"a text file saved as a trigger",
         [] {
             // 30 lines of 44 bytes make 1320 bytes, long enough to load as a trigger, with the
             // first bytes of the text taken for its head. The 13 bytes of short.trig in the next
             // row are too few for that and are skipped.
             std::string text;
             for (int line = 0; line < 30; ++line)
                 text += "Welcome to the hub & read the rules first.\r\n";
             // notes.txt is taken, so the text must move to notes-2.txt. The ren comes first in
             // the command because the write then makes a new notes.trig out of the renamed text.
             return PutTrigger("notes.trig", text) && PutTrigger("notes.txt", "taken");
         },
         L"check", "  notes.trig: this is a text file",
         "ren " + F + "notes.trig notes-2.txt && trigtool write " + F +
             "notes.trig --name notes --description \"Welcome to the hub & read the rules first.\" --text-file " + F +
             "notes-2.txt"},
        {"a short text file saved as a trigger", [] { return PutTrigger("short.trig", "Hello there\r\n"); }, L"check",
         "short.trig: skipped: it is 13 bytes",
         "ren " + F + "short.trig short.txt && trigtool write " + F +
             "short.trig --name short --description short --text-file " + F + "short.txt"},
        {"a text Notepad saved as UTF-8 under a trigger's name",
         [] { return PutTrigger("menu.trig", "Caf\xc3\xa9 \xe2\x82\xac\r\n"); }, L"check", "menu.trig: skipped:",
         "ren " + F + "menu.trig menu.txt && trigtool write " + F +
             "menu.trig --name menu --description menu --text-file " + F + "menu.txt --text-encoding utf-8"},
        {"a name that makes the path too long, opened by its short name",
         [] {
             // The name has 245 + 5 = 250 characters, which a file name may have, but with the
             // scratch folder before it the path is too long to open as usual. That is why a
             // wide-path helper writes the file.
             return WriteBytesToWideFile(L"Plugins\\Lumbrels\\" + std::wstring(245, L'l') + L".trig",
                                         RawTrigger("long", "about", "", "x"));
         },
         L"check", "  " + std::string(245, 'l') + ".trig: it is opened by its short name", "ren " + F, true},
        {"a folder named as a trigger, holding triggers",
         [] {
             // The folder holds something besides a trigger: the move takes only *.trig, and the
             // rename keeps notes.txt in the folder old.
             return MakeDirectory("Plugins\\Lumbrels\\old.trig") &&
                    PutTrigger("old.trig\\a.trig", RawTrigger("a", "about", "", "x")) &&
                    PutTrigger("old.trig\\notes.txt", "kept");
         },
         L"check", "old.trig: skipped: it is a folder",
         "move \"" + F + "old.trig\\*.trig\" " + F + " && ren " + F + "old.trig old"},
        {"an empty folder named as a trigger", [] { return MakeDirectory("Plugins\\Lumbrels\\x.trig"); }, L"check",
         "x.trig: skipped: it is a folder", "ren " + F + "x.trig x"},
        {"an empty file", [] { return PutTrigger("empty.trig", ""); }, L"check", "empty.trig: skipped: it is empty",
         "del " + F + "empty.trig"},
        {"a file shorter than a head", [] { return PutTrigger("bin.trig", std::string("\x01\x02\x00", 3)); }, L"check",
         "bin.trig: skipped: it is 3 bytes", "del " + F + "bin.trig"},
        {"a name Explorer shows as a trigger's",
         [] { return PutTrigger("rules.trig.txt", RawTrigger("rules", "about", "", "x")); }, L"check",
         "  rules.trig.txt: not read", "ren " + F + "rules.trig.txt rules.trig"},
        {"triggers in a sub-folder",
         [] {
             // The blank in the folder's name makes quotes necessary. notes.txt stays behind, and
             // a sub-folder without triggers must then give no finding.
             return MakeDirectory("Plugins\\Lumbrels\\old stuff") &&
                    WriteBytesToFile("Plugins\\Lumbrels\\old stuff\\a.trig", RawTrigger("a", "about", "", "x")) &&
                    WriteBytesToFile("Plugins\\Lumbrels\\old stuff\\notes.txt", "kept");
         },
         L"check", "  old stuff: not read", "move \"" + F + "old stuff\\*.trig\" " + F},
        {"a trigger in the hub's folder",
         [] { return WriteBytesToFile("cafe.trig", RawTrigger("cafe", "about", "", "x")); }, L"check",
         "  .\\cafe.trig: not read", "move .\\cafe.trig " + F},
        {"write: a trigger written in the hub's folder", [] { return true; },
         L"write motd.trig --name motd --description d --text t", "  motd.trig: not read",
         "move .\\motd.trig .\\Plugins\\Lumbrels\\"},
        {"write: into a sub-folder", [] { return MakeDirectory("Plugins\\Lumbrels\\old"); },
         L"write Plugins\\Lumbrels\\old\\motd.trig --name motd --description d --text t", "  motd.trig: not read",
         "move Plugins\\Lumbrels\\old\\motd.trig Plugins\\Lumbrels\\"},
        {"write: a name without .trig", [] { return true; },
         L"write Plugins\\Lumbrels\\motd.txt --name motd --description d --text t", "  motd.txt: not read",
         "ren Plugins\\Lumbrels\\motd.txt motd.trig"},
        {"write: a word a later trigger has",
         [] { return PutTrigger("rules.trig", RawTrigger("rules", "The rules", "", "Be nice")); },
         L"write Plugins\\Lumbrels\\dup.trig --name rules --description d --text t", "  dup.trig: !rules is also",
         "trigtool write Plugins\\Lumbrels\\rules-2.trig --from Plugins\\Lumbrels\\dup.trig --name rules-2 && del "
         "Plugins\\Lumbrels\\dup.trig"},
    };
    // Each case gets a scratch folder of its own, so a file left by one cannot change what the
    // next one is told.
    for (const FixCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        // These are ASSERTs because the commands below would otherwise run in a folder that is not
        // the case's own. A failure ends the whole test, and later cases do not run.
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeHubFolder(c.prepare));

        // Only the end of this run is required; its exit code is not compared, since a finding is
        // what the case wants.
        ProgramRun shown = Trigtool(c.shownBy);
        ASSERT_TRUE(shown.finished);
        std::string command = CommandOf(shown.out, c.finding);
        // The short name is chosen by the file system, so that row fixes only "ren " and the
        // folder. In the other rows the command must match to the last character.
        if (c.startOnly)
            EXPECT_EQ(command.substr(0, c.command.size()), c.command) << Shown(shown);
        else
            EXPECT_EQ(command, c.command) << Shown(shown);
        // No row expects an empty command, so the comparison above has already failed; going on
        // would only add errors from an empty cmd line.
        if (command.empty())
            continue;

        // The commands start with a word such as trigtool or ren, not with a quote, so cmd /c
        // leaves their quotes as they are. cmd finds trigtool.exe in the current folder, as it
        // would for an operator there.
        ProgramRun ran = RunProgram(CommandPrompt(), L"/c " + Wide(command));
        ASSERT_TRUE(ran.finished);
        // 0 means that each part joined by "&&" worked and that a write had nothing to warn of.
        EXPECT_EQ(ran.exitCode, 0u) << Shown(ran);

        // The mistake is gone and nothing else is told: every trigger answers.
        ProgramRun again = Trigtool(L"check");
        ASSERT_TRUE(again.finished);
        // The output from before and after is shown together, because a finding that remains is
        // hard to judge without the command that was to mend it.
        EXPECT_EQ(again.exitCode, 0u) << "before:\n" << Shown(shown) << "after:\n" << Shown(again);
        EXPECT_EQ(again.out.find(c.finding), std::string::npos) << Shown(again);
        // Notes are allowed to remain: after the UTF-8 fixes a name or text may still hold 8-bit
        // characters, which is no warning.
        EXPECT_EQ(again.out.find("Warnings:"), std::string::npos) << Shown(again);
        // The neighbour that had no mistake must still answer, so a fix that deletes or overwrites
        // the wrong file fails here.
        EXPECT_NE(again.out.find("good.trig: loads as !good\n"), std::string::npos) << Shown(again);
    }
}

// Every "run: " command of the output, in the order shown.
std::vector<std::string> CommandsOf(const std::string& output)
{
    // Unlike CommandOf this takes commands from any finding, because the next test is about the
    // commands of one output together.
    std::vector<std::string> commands;
    // The search goes on one place after the last hit, so it cannot find the same one again and
    // the loop ends.
    for (std::size_t at = output.find(": run: "); at != std::string::npos; at = output.find(": run: ", at + 1)) {
        std::size_t end = output.find('\n', at);
        // Both the start and the length leave out the 7 characters of ": run: "; without the
        // second 7 the command would run on into the next line.
        commands.push_back(output.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7));
    }
    return commands;
}

// One check's output holds several findings whose commands would each
// propose the same new word or file name; run one after another, as an
// operator pastes them, they leave no finding, and each is a different one.
TEST(FixCommandRun, EveryCommandOfOneCheckRunInTurnLeavesNoFinding)
{
    const std::string F = ".\\Plugins\\Lumbrels\\";
    // Rows in which separate findings could propose the same name, or in which one trigger has
    // several mistakes. In the second kind each command carries the other mends too, as with
    // --name and --description for p.trig, so that a write is not stopped by a mistake that
    // another command was to mend.
    const struct {
        const char* what;
        std::function<bool()> prepare;
        // The order is part of what is tested. For x.trig the command that ends with del x.trig
        // must be last, because the two before it still read from that file.
        std::vector<std::string> commands;  // as shown, in turn
        // The default fits one trigger beside good.trig. A row with more triggers gives its own
        // number, and a lower count in the summary would mean that one was overwritten or lost.
        int answering = 2;                  // the triggers that answer after, good.trig's among them
    } cases[] = {
        {"three triggers with one word",
         [] {
             // Both later files need a new word. The second proposal must count the first as
             // taken, so x.trig gets rules-2 and y.trig rules-3; the three triggers and good.trig
             // make 4.
             return PutTrigger("rules.trig", RawTrigger("rules", "The rules", "", "Be nice")) &&
                    PutTrigger("x.trig", RawTrigger("rules", "Other", "", "Other.")) &&
                    PutTrigger("y.trig", RawTrigger("rules", "Third", "", "Third."));
         },
         {"trigtool write " + F + "rules-2.trig --from " + F + "x.trig --name rules-2 && del " + F + "x.trig",
          "trigtool write " + F + "rules-3.trig --from " + F + "y.trig --name rules-3 && del " + F + "y.trig"},
         4},
        {"two texts saved as triggers whose texts would take one name",
         [] {
             // notes-2.trig is told first and takes notes-2.txt. For notes.trig the name notes.txt
             // is on disk and notes-2.txt is promised, so it gets notes-3.txt.
             return PutTrigger("notes.trig", "Questions\r\n") && PutTrigger("notes-2.trig", "Answers\r\n") &&
                    PutTrigger("notes.txt", "taken");
         },
         {"ren " + F + "notes-2.trig notes-2.txt && trigtool write " + F +
              "notes-2.trig --name notes-2 --description notes-2 --text-file " + F + "notes-2.txt",
          "ren " + F + "notes.trig notes-3.txt && trigtool write " + F +
              "notes.trig --name notes --description notes --text-file " + F + "notes-3.txt"},
         3},
        {"words with blanks whose new files differ only in case",
         [] {
             // Windows takes Opening-hours.trig and opening-hours.trig for one file, so the second
             // write would replace the first. Promised names must therefore be compared without
             // case, and the second becomes opening-hours-2.
             return PutTrigger("a.trig", RawTrigger("Opening hours", "Open", "", "9-17")) &&
                    PutTrigger("b.trig", RawTrigger("opening hours", "Also open", "", "9-18"));
         },
         {"trigtool write " + F + "Opening-hours.trig --from " + F + "a.trig --name Opening-hours && del " + F +
              "a.trig",
          "trigtool write " + F + "opening-hours-2.trig --from " + F + "b.trig --name opening-hours-2 && del " + F +
              "b.trig"},
         3},
        {"a name Explorer shows as a trigger's, and a new word that would take the name it is renamed to",
         [] {
             // faq.trig.txt cannot become faq.trig, which exists, so it gets faq-2.trig. The
             // second faq then has to pass over that promised name and becomes faq-3, or its write
             // would replace the renamed file.
             return PutTrigger("aaa.trig", RawTrigger("faq", "First", "", "1")) &&
                    PutTrigger("faq.trig", RawTrigger("faq", "Second", "", "2")) &&
                    PutTrigger("faq.trig.txt", RawTrigger("faq2", "Third", "", "3"));
         },
         {"ren " + F + "faq.trig.txt faq-2.trig",
          "trigtool write " + F + "faq-3.trig --from " + F + "faq.trig --name faq-3 && del " + F + "faq.trig"},
         4},
        {"a word with a blank that is used twice: one new word mends both",
         [] {
             // Both words hold a blank and are also the same. Each trigger gets one command and
             // not a second one for the clash, because the numbered new word already keeps them
             // apart.
             return PutTrigger("hours.trig", RawTrigger("opening hours", "Open", "", "9-17")) &&
                    PutTrigger("opening.trig", RawTrigger("opening hours", "Also open", "", "9-18"));
         },
         {"trigtool write " + F + "opening-hours.trig --from " + F + "hours.trig --name opening-hours && del " + F +
              "hours.trig",
          "trigtool write " + F + "opening-hours-2.trig --from " + F + "opening.trig --name opening-hours-2 && del " +
              F + "opening.trig"},
         3},
        {"a word and an empty description in one trigger: each write gives the description",
         [] { return PutTrigger("p.trig", RawTrigger("!p", "", "Prices", "x")); },
         {"trigtool write " + F + "p.trig --from " + F + "p.trig --name p --description Prices",
          "trigtool write " + F + "p.trig --from " + F + "p.trig --description Prices"}},
        {"a word that moves the trigger, an empty description and an empty text: the move comes last",
         [] { return PutTrigger("x.trig", RawTrigger("!p", "", "Prices", "")); },
         {"trigtool write " + F + "x.trig --from " + F + "x.trig --description Prices --text \"!p\"",
          "trigtool write " + F + "x.trig --from " + F + "x.trig --text \"!p\" --description Prices",
          "trigtool write " + F + "p.trig --from " + F + "x.trig --name p --description Prices --text \"!p\" && del " +
              F + "x.trig"}},
        {"an empty word and an empty description: the description's write gives the word",
         [] { return PutTrigger("m.trig", RawTrigger("", "", "Menu", "x")); },
         {"trigtool write " + F + "m.trig --from " + F + "m.trig --name m --description Menu",
          "trigtool write " + F + "m.trig --from " + F + "m.trig --description Menu --name m"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeHubFolder(c.prepare));

        // All commands come from this one run, before any of them has changed the folder, so the
        // proposals have to be right for each other in advance.
        ProgramRun shown = Trigtool(L"check");
        ASSERT_TRUE(shown.finished);
        std::vector<std::string> commands = CommandsOf(shown.out);
        // Comparing the vectors checks the wording, the number and the order of the commands at
        // once.
        EXPECT_EQ(commands, c.commands) << Shown(shown);
        // With fewer than two commands the case would prove nothing about running them in turn.
        ASSERT_GE(commands.size(), 2u) << Shown(shown);
        // The commands share one folder and are not undone in between, so each one meets what the
        // earlier ones left.
        for (const std::string& command : commands) {
            ProgramRun ran = RunProgram(CommandPrompt(), L"/c " + Wide(command));
            ASSERT_TRUE(ran.finished);
            // 1: written, with a warning a later command mends.
            EXPECT_LE(ran.exitCode, 1u) << command << "\n" << Shown(ran);
        }

        ProgramRun again = Trigtool(L"check");
        ASSERT_TRUE(again.finished);
        // The warnings that were allowed after single commands must be gone once the last one has
        // run.
        EXPECT_EQ(again.exitCode, 0u) << "before:\n" << Shown(shown) << "after:\n" << Shown(again);
        EXPECT_EQ(again.out.find("Warnings:"), std::string::npos) << "before:\n" << Shown(shown) << Shown(again);
        // The blank before the 0 keeps a count such as 10 from matching, and the line end makes
        // sure that nothing follows the warnings.
        EXPECT_NE(again.out.find(" 0 files will be skipped; 0 warnings\n"), std::string::npos) << Shown(again);
        // No command wrote over a trigger another had written.
        EXPECT_NE(again.out.find(std::to_string(c.answering) + " triggers will answer;"), std::string::npos)
            << Shown(again);
        EXPECT_NE(again.out.find("good.trig: loads as !good\n"), std::string::npos) << Shown(again);
    }
}

// A value cmd would expand or end whatever the quotes is never retyped:
// the finding keeps its words.
TEST(FixCommandRun, AValueCmdCannotTakeKeepsTheWords)
{
    // The UTF-8 bytes in each description bring up the finding; the percent signs or the quotes
    // then rule out a command, as CommandArgument refuses such values.
    const struct {
        const char* what;
        std::string description;
    } cases[] = {
        {"a % pair, which cmd expands inside quotes", "Caf\xc3\xa9 %PATH% 100%"},
        {"a quote", "Caf\xc3\xa9 \"best\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        // Only the trigger folder is made here, without a copy of trigtool.exe, because no command
        // is to be run. The program is started from its own place and still checks the current
        // folder.
        ASSERT_TRUE(MakeTriggerFolder());
        ASSERT_TRUE(PutTrigger("d.trig", RawTrigger("d", c.description, "", "x")));
        ProgramRun run = RunProgram(BesideThisProgram(L"trigtool.exe"), L"check");
        ASSERT_TRUE(run.finished);
        // The line end right after the words is part of the comparison, so a command added to this
        // finding fails here.
        EXPECT_NE(
            run.out.find("  d.trig: the description looks like UTF-8: clients set to code page 1252 show \xe9 as "
                         "\xc3\xa9: type it again in Sornak (Load, then Save), or write the trigger with trigtool "
                         "write\n"),
            std::string::npos)
            << Shown(run);
        // Searches the whole output, so a command under another finding would fail as well.
        EXPECT_EQ(run.out.find("run: "), std::string::npos) << Shown(run);
    }
}

// Run inside the trigger folder, check says where it runs: its command,
// pasted there, checks the folder from the hub's.
TEST(FixCommandRun, CheckRunInTheTriggerFolderTellsTheWayUp)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    // nullptr because the case needs no files of its own; good.trig is the only trigger.
    ASSERT_TRUE(MakeHubFolder(nullptr));
    // Changes the directory of the test process itself, which the programs started below inherit.
    // It has to follow MakeHubFolder, whose paths start at the hub's folder.
    ASSERT_TRUE(SetCurrentDirectoryA("Plugins\\Lumbrels"));
    ProgramRun shown = RunProgram(L"..\\..\\trigtool.exe", L"check");
    ASSERT_TRUE(shown.finished);
    // A folder that cannot be read gives exit code 2 and its message on the error output, which is
    // why the command is looked for in err and not in out.
    EXPECT_EQ(shown.exitCode, 2u) << Shown(shown);
    std::string command = CommandOf(shown.err, "trigtool: cannot read the folder");
    // An ASSERT, so that only the command expected here is handed to cmd.
    ASSERT_EQ(command, "cd ..\\.. && trigtool check") << Shown(shown);
    // The cd moves only the cmd process, and trigtool then starts in the hub's folder; the test
    // process stays where it is.
    ProgramRun ran = RunProgram(CommandPrompt(), L"/c " + Wide(command));
    // Goes back up before the result of the run is looked at, since a failed ASSERT would leave
    // the test there. Windows does not remove a folder that is a process's current directory, so
    // the scratch folder could not be cleared away.
    ASSERT_TRUE(SetCurrentDirectoryA("..\\.."));
    ASSERT_TRUE(ran.finished);
    EXPECT_EQ(ran.exitCode, 0u) << Shown(ran);
    // The trigger is found by its name in the hub's trigger folder, which shows that the command
    // led to the right place and did not merely end without an error.
    EXPECT_NE(ran.out.find("good.trig: loads as !good\n"), std::string::npos) << Shown(ran);
}

}  // namespace
