// trigtool.exe run as an operator runs it: what each verb prints, on which
// stream, and its exit code; write's refusals in the editor's words.
#include "program_run.h"
#include "scratch_directory.h"
#include "sparse_file.h"
#include "test_host.h"
#include "trigger_file.h"
#include "trigger_folder.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

// The tests in this file run the tool through here, apart from those that need a copied tool or a
// closed output pipe. The arguments are one command line as typed, so a case has to write its own
// quotes around a value that is empty or holds blanks, as in --name "". The tool takes relative
// paths from the current directory, so what a case does to that directory decides which files the
// run sees.
ProgramRun Trigtool(const std::wstring& arguments)
{
    return RunProgram(BesideThisProgram(L"trigtool.exe"), arguments);
}

// ASCII arguments and names, for the traces.
std::string Narrow(const std::wstring& text)
{
    // Each wide character is cut down to one char, which keeps its value for ASCII alone.
    return std::string(text.begin(), text.end());
}

// Both streams go into every failure message together, because a wrong exit code is mostly
// explained by what the tool said on the other stream.
std::string Shown(const ProgramRun& run)
{
    return "exit " + std::to_string(run.exitCode) + "\n--- out:\n" + run.out + "--- err:\n" + run.err;
}

// The path is relative, so the current directory must still be the one that holds
// Plugins\Lumbrels. The bytes go in as given, which lets a case store something that is no trigger
// at all, such as the 5 bytes "short". A file in a sub-folder, such as old\a.trig, needs that
// sub-folder made first. The result is returned, not asserted, so that prepare functions can chain
// it with &&.
bool PutTrigger(const std::string& file, std::string_view bytes)
{
    return WriteBytesToFile("Plugins\\Lumbrels\\" + file, bytes);
}

// Three tests share this row type but compare it differently.
// EachVerbPrintsWhatItShouldAndExitsWithItsCode reads out and err as their comments say.
// CheckNamesTheUsualMistakes takes out as a part and err as the whole of standard error.
// WriteTellsWhatCheckWouldOfTheTriggerItWrote also takes err as the whole, and takes out as the
// whole output when the exit code is 0, as a part otherwise. A row moved from one test to another
// may therefore need other texts.
struct CommandCase {
    // Goes into the failure trace, the one thing that tells which row of a table failed.
    const char* what;
    // A false result ends the test before the tool is run, so a failed setup is not mistaken for a
    // wrong answer. It may also change the current directory, and the tool then starts there.
    std::function<bool()> prepare;  // in a fresh folder holding Plugins\Lumbrels
    // Everything after the program name, quotes included.
    std::wstring arguments;
    // DWORD as in ProgramRun's comparison; in these tables 0 means nothing to complain of, 1 a
    // warning, 2 a trigger that will not answer or a thing that could not be done, 3 a wrong
    // command line.
    DWORD exitCode;
    std::string out;  // a part of standard output it must print ("" for none at all)
    std::string err;  // a part of standard error it must print ("" for none at all)
};

// One table covers the verbs and the ways their command lines go wrong. Each row gets a folder of
// its own, so rows can be added, removed or reordered without touching the others.
TEST(TrigtoolCommand, EachVerbPrintsWhatItShouldAndExitsWithItsCode)
{
    // The menu title is set here so that both check's listing and show's menu entry have one to
    // print. The text "hello" is where the expected "text: 5 bytes" comes from. The lambda must be
    // declared before the table, as one row captures it by reference.
    auto good = [] { return PutTrigger("good.trig", RawTrigger("good", "about", "Menu", "hello")); };
    // Rows with exit code 3 are refused for the command line itself, and those with 2 for what the
    // values or files hold: an empty --name is a 2, a missing value after --name a 3. An unknown
    // verb stays a 3 even with --help after it, while a known verb with --help prints the help and
    // gives 0. The long texts are adjacent literals that the language joins, so a missing comma
    // between two fields would merge them without a word.
    const CommandCase cases[] = {
        {"a folder where every trigger loads", good, L"check", 0,
         "good.trig: loads as !good\n    help line text: about\n    menu title: Menu\n    text: 5 bytes\n"
         "1 trigger will answer; 0 load but hubs refuse their command words; 0 files will be skipped; 0 warnings\n",
         ""},
        {"a trigger with a warning", [] { return PutTrigger("pipe.trig", RawTrigger("pipe", "about", "", "a|b")); },
         L"check", 1, "Warnings:\n  pipe.trig: the text holds \"|\"", ""},
        {"a file that is skipped", [] { return PutTrigger("short.trig", "short"); }, L"check", 2,
         "short.trig: skipped: it is 5 bytes, shorter than the 768-byte head of a trigger file: this is a text file, "
         "not a trigger: run: ren .\\Plugins\\Lumbrels\\short.trig short.txt && trigtool write "
         ".\\Plugins\\Lumbrels\\short.trig --name short --description short --text-file "
         ".\\Plugins\\Lumbrels\\short.txt\n"
         "0 triggers will answer; 0 load but hubs refuse their command words; 1 file will be skipped; 0 warnings\n",
         ""},
        {"an empty folder", [] { return true; }, L"check", 0, "  (none)\n0 triggers will answer", ""},
        {"another folder given", [] { return MakeDirectory("other") && WriteBytesToFile("other\\o.trig", "x"); },
         L"check other", 2, "Trigger files in other,", ""},
        {"a folder that is not there", [] { return true; }, L"check missing", 2, "",
         "trigtool: cannot read the folder missing: there is no such folder\n"},
        {"run in the trigger folder itself", [&] { return good() && SetCurrentDirectoryA("Plugins\\Lumbrels"); },
         L"check", 2, "",
         "trigtool: cannot read the folder .\\Plugins\\Lumbrels\\: there is no such folder here: this is the trigger "
         "folder itself, and check runs in the hub's folder two above it: run: cd ..\\.. && trigtool check\n"},
        {"run in a folder that is neither",
         [] { return MakeDirectory("elsewhere") && SetCurrentDirectoryA("elsewhere"); }, L"check", 2, "",
         "trigtool: cannot read the folder .\\Plugins\\Lumbrels\\: there is no such folder here: run trigtool in "
         "the hub's folder (the one that holds Plugins\\), or give check the trigger folder's path\n"},
        {"two folders", [] { return true; }, L"check a b", 3, "", "check takes one folder at most"},
        {"an option check does not have", [] { return true; }, L"check --all", 3, "",
         "trigtool: check takes no option such as --all, only a folder\nusage:"},
        {"a folder whose name starts like an option", [] { return MakeDirectory("-old"); }, L"check -old", 0,
         "Trigger files in -old,", ""},
        {"an unknown verb", [] { return true; }, L"list", 3, "", "unknown command"},
        {"an unknown verb asked for its help", [] { return true; }, L"chek --help", 3, "", "unknown command"},
        {"no verb", [] { return true; }, L"", 3, "", "no command given"},
        {"the version", [] { return true; }, L"--version", 0, "trigtool " PROJECT_VERSION "\n", ""},
        {"the help", [] { return true; }, L"--help", 0, "exit codes:\n  0  done", ""},
        {"the help asked of check", [] { return true; }, L"check --help", 0, "exit codes:\n  0  done", ""},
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
        {"write", [] { return true; }, L"write Plugins\\Lumbrels\\n.trig --name n --description d --text t", 0,
         "Plugins\\Lumbrels\\n.trig: Saved successfully.\n", ""},
        {"write with an option's value left out", [] { return true; }, L"write n.trig --name --description d --text t",
         3, "", "trigtool: missing value after --name\n"},
        {"write with the last value left out", [] { return true; }, L"write n.trig --name n --description d --text", 3,
         "", "trigtool: missing value after --text\n"},
        {"write with a name given twice", [] { return true; },
         L"write n.trig --name a --name b --description d --text t", 3, "", "trigtool: --name is given twice\n"},
        {"write with a text file given twice", [] { return WriteBytesToFile("t.txt", "t"); },
         L"write n.trig --name n --description d --text-file t.txt --text-file t.txt", 3, "",
         "trigtool: --text-file is given twice\n"},
        {"write with an encoding given twice", [] { return WriteBytesToFile("t.txt", "t"); },
         L"write n.trig --name n --description d --text-file t.txt --text-encoding ansi --text-encoding utf-8", 3, "",
         "trigtool: --text-encoding is given twice\n"},
        {"write with an unknown encoding", [] { return WriteBytesToFile("t.txt", "t"); },
         L"write n.trig --name n --description d --text-file t.txt --text-encoding latin1", 3, "",
         "trigtool: --text-encoding takes ansi, utf-8 or utf-16\n"},
        {"write a text with a character the code page lacks", [] { return true; },
         L"write n.trig --name n --description d --text \"Greek \u03c9\"", 2, "",
         "trigtool: --text, line 1: U+03C9 is a character the hub's 8-bit code page does not have: \"Greek "
         "\\u03c9\"\n"},
        {"write with an encoding but no text file", [] { return true; },
         L"write n.trig --name n --description d --text t --text-encoding utf-8", 3, "",
         "trigtool: --text-encoding goes with --text-file or --from\n"},
    };
    // The steps in the loop depend on their order: folder, trigger folder, the row's own files,
    // then the run.
    for (const CommandCase& c : cases) {
        // Names the row in each failure below it, including those from a failed ASSERT, which ends
        // the whole test and leaves the later rows unrun.
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so each pass has a new folder and no row sees a file another
        // one left.
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        // Comes before prepare, since PutTrigger writes into this folder and the row with an empty
        // folder expects it to be there with nothing in it.
        ASSERT_TRUE(MakeTriggerFolder());
        // Comes last before the run because it may move the current directory, as the rows that
        // run check inside the trigger folder or in "elsewhere" do.
        ASSERT_TRUE(c.prepare());
        ProgramRun run = Trigtool(c.arguments);
        // The exit code and the output are worth comparing only for a run that came to its end.
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
        // An empty expectation is compared, not searched for: find("") succeeds at position 0 of
        // any string, so a search would let unwanted output pass.
        if (c.out.empty())
            EXPECT_EQ(run.out, "") << Shown(run);
        else
            EXPECT_NE(run.out.find(c.out), std::string::npos) << Shown(run);
        // The same split for standard error. It also pins the stream: a refusal printed on
        // standard output would fail both this check and the one above.
        if (c.err.empty())
            EXPECT_EQ(run.err, "") << Shown(run);
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << Shown(run);
        // For the row that makes n.trig read-only: Windows refuses to delete such a file, so the
        // attribute comes off before the scratch folder's life ends with this pass. In rows
        // without an n.trig the call fails, and its result is left unread for that reason.
        SetFileAttributesA("n.trig", FILE_ATTRIBUTE_NORMAL);
    }
}

// Writes several triggers with one call, so that a prepare function can return the single result.
// It stops at the first failure and leaves those already written, which does no harm as the test
// then ends.
bool PutTriggers(std::initializer_list<std::pair<const char*, std::string>> triggers)
{
    // The binding is a reference, so the bytes of each trigger, a head of 768 bytes and its text,
    // are not copied on the way.
    for (const auto& [file, bytes] : triggers)
        if (!PutTrigger(file, bytes))
            return false;
    return true;
}

// The middle of check's summary line when no command word is refused. It ends with "; " so that
// the count of skipped files can follow at once. Being a std::string, it has to be joined with +,
// unlike the literals around it.
const std::string NO_REFUSAL = "0 load but hubs refuse their command words; ";
// The fixes the UTF-8 warnings end with.
const std::string TEXT_FIX =
    "if it was saved as UTF-8 (Notepad saves so), write the trigger again with its text read as UTF-8";
// The same as the command that does it, for the trigger at path.
std::string TextFix(const std::string& path)
{
    // The path stands in the command twice, as the file to write and as the one its fields are
    // taken from, so the trigger is rewritten in place. For n.trig this gives "trigtool write
    // n.trig --from n.trig --text-encoding utf-8". No quotes are added, so it fits only paths that
    // need none.
    return "run: trigtool write " + path + " --from " + path + " --text-encoding utf-8";
}
// Kept in one place because check and write both print it: one test expects it after a list of
// file names, the other after n.trig alone.
const std::string EIGHT_BIT_NOTE = "the text holds 8-bit characters: clients set to code page 1252 (the hub's) "
                                   "show them as meant, others show other characters";

// The mistakes operators make, each named, with check's exit code: 2 for a
// trigger that will not answer, 1 for what may not be meant, 0 for notes.
TEST(TrigtoolCommand, CheckNamesTheUsualMistakes)
{
    // Unlike the trigger of the same name in the test above, this one has no menu title. It stands
    // beside the mistake in many rows so that the summary counts one trigger that answers, and the
    // exit code comes from the mistake and not from an empty folder.
    auto good = [] { return PutTrigger("good.trig", RawTrigger("good", "about", "", "hello")); };
    // Where the expected part starts with "Warnings:\n", the row also says that its warning is the
    // first one listed; where it runs on to the summary line, that nothing else was counted. Rows
    // that start with the indented file name say neither. Commands in the texts are meant to be
    // pasted, so their paths, their quotes and the order around && are part of what is tested.
    const CommandCase cases[] = {
        {"a name Explorer shows as a trigger's",
         [&] { return good() && PutTrigger("rules.trig.txt", RawTrigger("rules", "about", "", "text")); }, L"check", 1,
         "Warnings:\n  rules.trig.txt: not read: its name ends in \".txt\", not \".trig\" (Explorer hides known "
         "endings, so it may show as rules.trig): run: ren .\\Plugins\\Lumbrels\\rules.trig.txt rules.trig\n"
         "1 trigger will answer; " +
             NO_REFUSAL + "0 files will be skipped; 1 warning\n",
         ""},
        {"a backup of a trigger", [&] { return good() && PutTrigger("Rules.TRIG.bak", "x"); }, L"check", 1,
         "  Rules.TRIG.bak: not read: its name ends in \".bak\", not \".trig\"", ""},
        {"a name that only starts like it", [&] { return good() && PutTrigger("old.trigger", "x"); }, L"check", 1,
         "  old.trigger: not read: its name ends in \".trigger\", not \".trig\"", ""},
        {"other files", [&] { return good() && PutTrigger("notes.txt", "x") && PutTrigger("trig", "x"); }, L"check", 0,
         "1 trigger will answer; " + NO_REFUSAL + "0 files will be skipped; 0 warnings\n", ""},
        {"a sub-folder holding a trigger",
         [&] {
             // The sub-folder must exist before the file is written into it, and && keeps that
             // order. Its trigger has a name the folder above lacks, so the expected command can
             // move *.trig in one go.
             return good() && MakeDirectory("Plugins\\Lumbrels\\old") &&
                    PutTrigger("old\\a.trig", RawTrigger("a", "about", "", "x"));
         },
         L"check", 1,
         "Warnings:\n  old: not read: it is a sub-folder holding triggers, and the plug-in reads no sub-folder: run: "
         "move \".\\Plugins\\Lumbrels\\old\\*.trig\" .\\Plugins\\Lumbrels\\\n",
         ""},
        {"a sub-folder holding a trigger of a name the folder has",
         [&] {
             // Here the sub-folder's file has the same name as the good trigger above it. Moving
             // *.trig would run into that file, so the expected text gives no command and names
             // the file in the way instead.
             return good() && MakeDirectory("Plugins\\Lumbrels\\old") &&
                    PutTrigger("old\\good.trig", RawTrigger("good", "about", "", "x"));
         },
         L"check", 1,
         "Warnings:\n  old: not read: it is a sub-folder, and the plug-in reads no sub-folder: move its triggers into "
         ".\\Plugins\\Lumbrels\\ itself (.\\Plugins\\Lumbrels\\good.trig is there already)\n",
         ""},
        {"a sub-folder without triggers, which the plug-in is not meant to read",
         [&] { return good() && MakeDirectory("Plugins\\Lumbrels\\old") && PutTrigger("old\\notes.txt", "x"); },
         L"check", 0, "1 trigger will answer; " + NO_REFUSAL + "0 files will be skipped; 0 warnings\n", ""},
        {"a trigger saved in the hub's folder",
         [&] { return good() && WriteBytesToFile("cafe.trig", RawTrigger("cafe", "about", "", "text")); }, L"check", 1,
         "Warnings:\n  .\\cafe.trig: not read: it is in the hub's folder, not in Plugins\\Lumbrels\\: run: move "
         ".\\cafe.trig .\\Plugins\\Lumbrels\\\n1 trigger will answer; " +
             NO_REFUSAL + "0 files will be skipped; 1 warning\n",
         ""},
        {"a trigger in the hub's folder when another folder is checked",
         [&] { return good() && WriteBytesToFile("cafe.trig", RawTrigger("cafe", "about", "", "text")); },
         L"check Plugins\\Lumbrels", 0, "0 files will be skipped; 0 warnings\n", ""},
        {"words hubs refuse",
         [] {
             // This row pins the listing. Of the two files with the word "twin", a.trig comes
             // first and keeps it, while b.trig is refused; the blank, the empty word and the
             // control character refuse c.trig, d.trig and e.trig. f.trig differs from a.trig in
             // case alone; the next row's counts show that this makes it another word.
             return PutTriggers({{"a.trig", RawTrigger("twin", "first", "", "1")},
                                 {"b.trig", RawTrigger("twin", "second", "", "2")},
                                 {"c.trig", RawTrigger("two words", "about", "", "3")},
                                 {"d.trig", RawTrigger("", "about", "", "4")},
                                 {"e.trig", RawTrigger("bell\x07", "about", "", "5")},
                                 {"f.trig", RawTrigger("Twin", "case tells words apart", "", "6")}});
         },
         L"check", 2,
         "a.trig: loads as !twin\n    help line text: first\n    menu title: none\n    text: 1 byte\n"
         "b.trig: loads, but hubs refuse its command word !twin\n    help line text: second\n"
         "    menu title: none\n    text: 1 byte\n"
         "c.trig: loads, but hubs refuse its command word !two words\n    help line text: about\n"
         "    menu title: none\n    text: 1 byte\n"
         "d.trig: loads, but hubs refuse its command word !\n    help line text: about\n"
         "    menu title: none\n    text: 1 byte\n"
         "e.trig: loads, but hubs refuse its command word !bell\\x07\n",
         ""},
        {"words hubs refuse, counted apart",
         [] {
             // Nearly the same files, but this row pins the warnings and the summary. With "rules"
             // in e.trig, the words of a.trig, e.trig and f.trig are accepted and those of b.trig,
             // c.trig and d.trig refused, which gives the 3 and 3 of the last line. The told names
             // are derived: twin becomes twin-2, a blank becomes a hyphen, and an empty word takes
             // the file's own name, which is why d.trig is rewritten in place and needs no del.
             return PutTriggers({{"a.trig", RawTrigger("twin", "first", "", "1")},
                                 {"b.trig", RawTrigger("twin", "second", "", "2")},
                                 {"c.trig", RawTrigger("two words", "about", "", "3")},
                                 {"d.trig", RawTrigger("", "about", "", "4")},
                                 {"e.trig", RawTrigger("rules", "about", "", "5")},
                                 {"f.trig", RawTrigger("Twin", "case tells words apart", "", "6")}});
         },
         L"check", 2,
         "Warnings:\n"
         "  b.trig: !twin is also the command word of a.trig, which comes first in the plug-in's order: hubs refuse "
         "the later ones: run: trigtool write .\\Plugins\\Lumbrels\\twin-2.trig --from .\\Plugins\\Lumbrels\\b.trig "
         "--name twin-2 && del .\\Plugins\\Lumbrels\\b.trig\n"
         "  c.trig: the command word !two words holds a blank or a control character: it can never be typed as one "
         "command, and hubs refuse it: run: trigtool write .\\Plugins\\Lumbrels\\two-words.trig --from "
         ".\\Plugins\\Lumbrels\\c.trig --name two-words && del .\\Plugins\\Lumbrels\\c.trig\n"
         "  d.trig: the command word is empty: no one can type it, and hubs refuse it: run: trigtool write "
         ".\\Plugins\\Lumbrels\\d.trig --from .\\Plugins\\Lumbrels\\d.trig --name d\n"
         "3 triggers will answer; 3 load but hubs refuse their command words; 0 files will be skipped; 3 warnings\n",
         ""},
        {"one word hubs refuse", [] { return PutTrigger("del.trig", RawTrigger("del\x7f", "about", "", "x")); },
         L"check", 2, "0 triggers will answer; 1 loads but hubs refuse its command word; 0 files will be skipped", ""},
        {"8-bit characters", [] { return PutTrigger("cafe.trig", RawTrigger("caf\xe9", "about", "", "caf\xe9 \x80")); },
         L"check", 0,
         "cafe.trig: loads as !caf\xe9\n    help line text: about\n    menu title: none\n    text: 6 bytes\n"
         "Notes:\n  cafe.trig: the command word holds 8-bit characters: only clients set to code page 1252 "
         "(the hub's) can type it\n"
         "  cafe.trig: the text holds 8-bit characters: clients set to code page 1252 (the hub's) show them as "
         "meant, others show other characters\n"
         "1 trigger will answer; " +
             NO_REFUSAL + "0 files will be skipped; 0 warnings\n",
         ""},
        {"a text Notepad saved as UTF-8",
         [] { return PutTrigger("cafe.trig", RawTrigger("cafe", "about", "", "Caf\xc3\xa9 \xe2\x82\xac")); }, L"check",
         1,
         "Warnings:\n  cafe.trig: the text looks like UTF-8: clients set to code page 1252 show \xe9 as \xc3\xa9: " +
             TextFix(".\\Plugins\\Lumbrels\\cafe.trig") +
             "\n"
             "1 trigger will answer; " +
             NO_REFUSAL + "0 files will be skipped; 1 warning\n",
         ""},
        {"a UTF-8 character the code page lacks",
         [] { return PutTrigger("zh.trig", RawTrigger("zh", "about", "", "\xe4\xb8\xad")); }, L"check", 1,
         "  zh.trig: the text looks like UTF-8: clients set to code page 1252 show U+4E2D as \xe4\xb8\xad: " +
             TEXT_FIX + "\n",
         ""},
        {"UTF-8 in the word, the description and the title",
         [] { return PutTrigger("menu.trig", RawTrigger("men\xc3\xbc", "Caf\xc3\xa9", "\xc2\xbb Top", "text")); },
         L"check", 1,
         // The command that moves the trigger comes last, after those that
         // rewrite it where it is.
         "Warnings:\n"
         "  menu.trig: the description looks like UTF-8: clients set to code page 1252 show \xe9 as \xc3\xa9: run: "
         "trigtool write .\\Plugins\\Lumbrels\\menu.trig --from .\\Plugins\\Lumbrels\\menu.trig --description "
         "Caf\xe9\n"
         "  menu.trig: the menu title looks like UTF-8: clients set to code page 1252 show \xbb as \xc2\xbb: run: "
         "trigtool write .\\Plugins\\Lumbrels\\menu.trig --from .\\Plugins\\Lumbrels\\menu.trig --title "
         "\"\xbb Top\"\n"
         "  menu.trig: the command word looks like UTF-8: clients set to code page 1252 show \xfc as \xc3\xbc: run: "
         "trigtool write .\\Plugins\\Lumbrels\\men\xfc.trig --from .\\Plugins\\Lumbrels\\menu.trig --name men\xfc && "
         "del .\\Plugins\\Lumbrels\\menu.trig\n"
         "1 trigger will answer; " +
             NO_REFUSAL + "0 files will be skipped; 3 warnings\n",
         ""},
        {"a trigger saved in the hub's folder before the trigger folder is made",
         [] {
             // RemoveDirectoryA works because the trigger folder is still empty, and it leaves
             // Plugins in place. The told command must then make the folder before it moves the
             // file, hence the md in front. The row also shows that the stray trigger is still
             // told on standard output though reading the folder failed on standard error.
             return RemoveDirectoryA("Plugins\\Lumbrels") &&
                    WriteBytesToFile("cafe.trig", RawTrigger("cafe", "about", "", "text"));
         },
         L"check", 2,
         "Warnings:\n  .\\cafe.trig: not read: it is in the hub's folder, not in Plugins\\Lumbrels\\: run: md "
         ".\\Plugins\\Lumbrels\\ && move .\\cafe.trig .\\Plugins\\Lumbrels\\\n",
         "trigtool: cannot read the folder .\\Plugins\\Lumbrels\\: there is no such folder (the plug-in makes "
         ".\\Plugins\\Lumbrels\\ at its start when .\\Plugins is there)\n"},
        {"show: 8-bit characters are a note",
         [] { return PutTrigger("cafe.trig", RawTrigger("cafe", "about", "", "caf\xe9")); },
         L"show Plugins\\Lumbrels\\cafe.trig", 0,
         "    <Bot> caf\xe9|\nNotes:\n  the text holds 8-bit characters: clients set to code page 1252 (the hub's) "
         "show "
         "them as meant, others show other characters\n",
         ""},
        {"show: UTF-8 is a warning",
         [] { return PutTrigger("cafe.trig", RawTrigger("cafe", "about", "", "Caf\xc3\xa9")); },
         L"show Plugins\\Lumbrels\\cafe.trig", 0,
         "    <Bot> Caf\xc3\xa9|\nWarnings:\n  the text looks like UTF-8: clients set to code page 1252 show \xe9 as "
         "\xc3\xa9: " +
             TextFix("Plugins\\Lumbrels\\cafe.trig") + "\n",
         ""},
        {"the folder above the trigger folder checked", good, L"check Plugins", 1,
         "Warnings:\n  Lumbrels: not read: it is a sub-folder, and the plug-in's trigger folder is "
         ".\\Plugins\\Lumbrels\\ in the hub's folder: check that folder itself: run: trigtool check "
         "Plugins\\Lumbrels\n",
         ""},
        {"the hub's folder checked", good, L"check .", 1,
         "Warnings:\n  Plugins: not read: it is a sub-folder, and the plug-in's trigger folder is "
         ".\\Plugins\\Lumbrels\\ in the hub's folder: check that folder itself: run: trigtool check "
         ".\\Plugins\\Lumbrels\n",
         ""},
        {"the hub's folder spelt in lower case, as Windows takes it",
         [] {
             // Each folder is made after the one that holds it. The expected text shows where each
             // spelling comes from: "plugins" is printed as it is on the disk, while the last part
             // of the told path is the fixed "Lumbrels", which opens the same folder since Windows
             // ignores case.
             return MakeDirectory("hub") && MakeDirectory("hub\\plugins") && MakeDirectory("hub\\plugins\\lumbrels");
         },
         L"check hub", 1,
         "Warnings:\n  plugins: not read: it is a sub-folder, and the plug-in's trigger folder is "
         ".\\Plugins\\Lumbrels\\ in the hub's folder: check that folder itself: run: trigtool check "
         "hub\\plugins\\Lumbrels\n",
         ""},
        {"a name Explorer shows as that of a trigger beside it",
         [&] {
             // Both rules.trig and rules-2.trig are taken, so the name to offer is the next free
             // one, rules-3.trig. With only the first of them there, the number would be 2, as in
             // the write test further down.
             return PutTrigger("rules.trig", RawTrigger("rules", "about", "", "text")) &&
                    PutTrigger("rules.trig.txt", RawTrigger("rules", "about", "", "text")) &&
                    PutTrigger("rules-2.trig", RawTrigger("other", "about", "", "text"));
         },
         L"check", 1,
         "  rules.trig.txt: not read: its name ends in \".txt\", not \".trig\" (Explorer hides known endings, so it "
         "may show as rules.trig): rules.trig is another file here: run: ren .\\Plugins\\Lumbrels\\rules.trig.txt "
         "rules-3.trig\n",
         ""},
        {"a text saved from Notepad as a trigger",
         [] {
             // The text has to be longer than the 768-byte head, or the file would be skipped as
             // too short, like short.trig in the first test. A line is 41 characters and CR LF, 43
             // bytes, so 30 lines make 1290.
             std::string text;
             // The same line is repeated, so its words are known to be the first line too, which
             // the expected command offers as the description.
             for (int line = 0; line < 30; ++line)
                 text += "Welcome to the hub! Read the rules first.\r\n";
             // notes.txt is taken on purpose: the told command first renames the text file, and
             // has to choose notes-2.txt to leave the other file alone. The file counts as loading
             // with a refused command word, because its first bytes are read as one, and that
             // gives exit code 2.
             return PutTrigger("notes.trig", text) && PutTrigger("notes.txt", "taken");
         },
         L"check", 2,
         "    it is a text file, not a trigger: see its warning below\nWarnings:\n"
         "  notes.trig: this is a text file, not a trigger: run: ren .\\Plugins\\Lumbrels\\notes.trig notes-2.txt && "
         "trigtool write .\\Plugins\\Lumbrels\\notes.trig --name notes --description \"Welcome to the hub! Read the "
         "rules first.\" --text-file .\\Plugins\\Lumbrels\\notes-2.txt\n"
         "0 triggers will answer; 1 loads but hubs refuse its command word; 0 files will be skipped; 1 warning\n",
         ""},
        {"a text Notepad saved as UTF-8, read as UTF-8 by the command told",
         [] {
             // The same kind of text with an accented letter stored as two bytes, so a line is 45
             // bytes and 30 of them are 1350, again past the head.
             std::string text;
             for (int line = 0; line < 30; ++line)
                 text += "Welcome to the caf\xc3\xa9! Read the rules first.\r\n";
             // Nothing else is in the folder, so plain notes.txt is free. The expected part is
             // just the end of the command, as what matters here is that it adds --text-encoding
             // utf-8; without that option the rewritten trigger would hold the UTF-8 bytes again.
             return PutTrigger("notes.trig", text);
         },
         L"check", 2, "--text-file .\\Plugins\\Lumbrels\\notes.txt --text-encoding utf-8\n", ""},
        {"notes of one kind in one line",
         [] {
             // a.trig and b.trig earn the same note and must share one line, with their names
             // joined by a comma. c.trig has its 8-bit character in the command word, which is
             // another note with a line of its own. Notes leave the exit code at 0. The byte 80
             // alone is no valid UTF-8, so b.trig gets the note and not the UTF-8 warning.
             return PutTriggers({{"a.trig", RawTrigger("a", "about", "", "caf\xe9")},
                                 {"b.trig", RawTrigger("b", "about", "", "\x80")},
                                 {"c.trig", RawTrigger("c\xe9", "about", "", "x")}});
         },
         L"check", 0,
         "Notes:\n  a.trig, b.trig: " + EIGHT_BIT_NOTE +
             "\n  c.trig: the command word holds 8-bit characters: only clients set to code page 1252 (the hub's) can "
             "type it\n3 triggers will answer",
         ""},
        {"the shipped examples", [] { return true; }, L"check " EXAMPLES_FOLDER, 0,
         "4 triggers will answer; " + NO_REFUSAL + "0 files will be skipped; 0 warnings\n", ""},
    };
    // The same steps as in the test above, with other comparisons at the end.
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeTriggerFolder());
        // Several of these functions call good through a reference, so it has to live as long as
        // the table does.
        ASSERT_TRUE(c.prepare());
        ProgramRun run = Trigtool(c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
        // Searched for as a part, as the listing of the triggers comes before the warnings and
        // would have to be repeated in every row.
        EXPECT_NE(run.out.find(c.out), std::string::npos) << Shown(run);
        // Compared as a whole, even when nothing is expected: a mistake check only warns about
        // must leave standard error empty, so that a script can tell it from a failure to read the
        // folder.
        EXPECT_EQ(run.err, c.err) << Shown(run);
    }
}

// Triggers beside trigtool.exe, where the zip puts it, are named once with
// their folder when it is not the one check runs in, and once when it is.
TEST(TrigtoolCommand, CheckNamesTriggersBesideTheTool)
{
    // Two runs with the same files, told apart only by the directory they start in.
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    // This makes the scratch folder look like a hub's folder to the first run.
    ASSERT_TRUE(MakeTriggerFolder());
    ASSERT_TRUE(MakeDirectory("tools"));
    // The tool is copied because the test turns on the folder the program itself lies in; the one
    // beside the test program would look for triggers among the build's files. TRUE makes the copy
    // fail if the target exists.
    ASSERT_TRUE(CopyFileW(BesideThisProgram(L"trigtool.exe").c_str(), L"tools\\trigtool.exe", TRUE));
    // Beside the tool but not in the folder check runs in.
    ASSERT_TRUE(WriteBytesToFile("tools\\stray.trig", RawTrigger("stray", "about", "", "text")));
    // In the folder check runs in, but not in its trigger folder. It lets the first run show both
    // kinds of warning at once.
    ASSERT_TRUE(WriteBytesToFile("here.trig", RawTrigger("here", "about", "", "text")));
    const std::string beside = "tools\\stray.trig: not read: it is beside trigtool.exe, not in Plugins\\Lumbrels\\: "
                               "run: move ";
    const std::string here = "  .\\here.trig: not read: it is in the hub's folder, not in Plugins\\Lumbrels\\: run: "
                             "move .\\here.trig .\\Plugins\\Lumbrels\\\n";

    // The whole path, so that the same string still starts the tool after the current directory
    // has changed to tools. Widening char by char is enough for an ASCII path.
    const std::wstring tool = std::wstring(scratch.Path().begin(), scratch.Path().end()) + L"\\tools\\trigtool.exe";
    // Runs in the scratch folder, so the current directory and the tool's folder are two different
    // places.
    ProgramRun run = RunProgram(tool, L"check");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1u) << Shown(run);
    EXPECT_NE(run.out.find(here), std::string::npos) << Shown(run);
    // A file beside the tool is told by its whole path, unlike here.trig, as a relative one would
    // not show an operator which folder is meant.
    EXPECT_NE(run.out.find("  " + scratch.Path() + "\\" + beside), std::string::npos) << "named by its whole path\n"
                                                                                      << Shown(run);
    // One for each stray file; a third would mean that one of them was told twice.
    EXPECT_NE(run.out.find("2 warnings\n"), std::string::npos) << Shown(run);

    // Run in its own folder, that folder is the hub's: each file told once.
    ASSERT_TRUE(SetCurrentDirectoryW(L"tools"));
    // Made inside tools this time, so the folder that holds the tool is now a hub's folder with an
    // empty trigger folder.
    ASSERT_TRUE(MakeTriggerFolder());
    run = RunProgram(tool, L"check");
    // Steps back out at once, before any check on the run: Windows does not remove a folder while
    // it is some process's current directory, and the scratch folder has to go at the end.
    ASSERT_TRUE(SetCurrentDirectoryW(L".."));
    EXPECT_EQ(run.exitCode, 1u) << Shown(run);
    // Of the two texts that would now fit stray.trig, the one about the hub's folder is expected.
    EXPECT_NE(run.out.find("  .\\stray.trig: not read: it is in the hub's folder"), std::string::npos) << Shown(run);
    // The other half of the same claim: the text for a file beside the tool must be absent.
    EXPECT_EQ(run.out.find("beside trigtool.exe"), std::string::npos) << Shown(run);
    // here.trig is one folder up from this run and no longer counts, so stray.trig is the whole of
    // it.
    EXPECT_NE(run.out.find("1 warning\n"), std::string::npos) << Shown(run);
}

// What write stores is what the editor stores: the three fields and the
// text byte for byte, CR LF and 8-bit characters included.
TEST(TrigtoolCommand, WriteStoresTheFieldsAndTheTextFileByteForByte)
{
    // No trigger folder is made here. With one present, a trigger written into the current
    // directory would get the warning about the hub's folder, and the exit codes below would be
    // others.
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    // Picked for the bytes a careless copy would change: CR LF, a tab, two 8-bit characters, and
    // the | and $ that have a meaning in the hub's protocol.
    const std::string text = "line one\r\ncaf\xe9 \x80 |$\r\n\ttabbed";
    ASSERT_TRUE(WriteBytesToFile("text.bin", text));
    ProgramRun run = Trigtool(L"write rules.trig --name rules --description \"The rules\" --title \"Hub rules\" "
                              L"--text-file text.bin");
    ASSERT_TRUE(run.finished);
    // Exit code 1 does not mean that the write failed: the file is stored first and then judged,
    // and the "|" in the text earns a warning.
    ASSERT_EQ(run.exitCode, 1u) << "written, with check's warning of the \"|\"\n" << Shown(run);

    std::string stored;
    ASSERT_TRUE(ReadBytesFromFile("rules.trig", stored));
    // The whole file is compared, so the head's padding after each field's NUL counts as well as
    // the fields and the text.
    EXPECT_EQ(stored, RawTrigger("rules", "The rules", "Hub rules", text));

    // The same with the text on the command line and no --title, which must be stored as an empty
    // title.
    run = Trigtool(L"write plain.trig --name plain --description d --text \"one line\"");
    ASSERT_EQ(run.exitCode, 0u) << Shown(run);
    ASSERT_TRUE(ReadBytesFromFile("plain.trig", stored));
    EXPECT_EQ(stored, RawTrigger("plain", "d", "", "one line"));
}

// The text of "Café € – »" and a second line, as Notepad and other editors
// save it, read into code page 1252: E9, 80, 96, BB.
const std::string UTF8_TEXT = "Caf\xc3\xa9 \xe2\x82\xac \xe2\x80\x93 \xc2\xbb\r\nline two";
// The lengths are given because the literals are full of NULs, at the first of which a plain
// construction would stop. The first piece is 12 characters up to and with CR LF, 24 bytes; the
// second is "line two", 8 characters, 16 bytes. The low byte comes first, so the euro sign U+20AC
// is AC 20.
const std::string UTF16LE_TEXT = std::string("C\0a\0f\0\xe9\0 \0\xac\x20 \0\x13\x20 \0\xbb\0\r\0\n\0", 24) +
                                 std::string("l\0i\0n\0e\0 \0t\0w\0o\0", 16);
// What the conversions below must arrive at, one byte for each character: 20 bytes against the 40
// of the UTF-16 form.
const std::string ANSI_TEXT = "Caf\xe9 \x80 \x96 \xbb\r\nline two";
// U+FEFF as UTF-8 writes it. Read as 8-bit text these are three ordinary characters, which one of
// the cases relies on.
const std::string UTF8_MARK = "\xef\xbb\xbf";
// The same U+FEFF with its low byte first; the order of these two bytes is what tells the reader
// the order of all that follow.
const std::string UTF16LE_MARK = "\xff\xfe";
// The high byte first, used in front of what BigEndian returns.
const std::string UTF16BE_MARK = "\xfe\xff";

// Turns little-endian UTF-16 into big-endian by swapping the bytes of each pair: AC 20 becomes 20
// AC. The mark is not part of the input; the cases put the big-endian one in front themselves.
std::string BigEndian(const std::string& littleEndian)
{
    std::string swapped = littleEndian;
    // Testing at + 1 against the size, and not at against the size less one, keeps an empty string
    // from wrapping round the unsigned subtraction. A last byte without a partner would stay where
    // it is.
    for (std::size_t at = 0; at + 1 < swapped.size(); at += 2)
        std::swap(swapped[at], swapped[at + 1]);
    return swapped;
}

// A byte order mark, or the option, says how the text file is read; with
// neither, its bytes are the text as they are.
TEST(TrigtoolCommand, WriteReadsATextFileInTheEncodingItsMarkOrTheOptionSays)
{
    // Asserted before the table, so that a machine with another code page gives one failure that
    // says why and not one for each row.
    ASSERT_EQ(GetACP(), 1252u) << "the stored bytes are those of code page 1252";
    // Local to this test, as the next one needs other fields under the same name.
    struct Case {
        const char* what;
        std::string file;
        // Added straight to the end of the command, so one that is not empty has to start with a
        // blank.
        const wchar_t* option;
        // The text alone; the fields of the head are the same in each row and are added at the
        // comparison.
        std::string stored;
        // Decides three things for a row: the exit code, the rest of the output, and whether
        // check's note or a warning is expected. The default lets the rows without a warning leave
        // it out.
        std::string warning = "";  // the part of write's output after the first line
    };
    // Four facts are held here. A mark is dropped from the text once it has been obeyed. Without
    // mark or option nothing is converted, even if the bytes look like UTF-8. The option beats a
    // mark: read as ansi, the three bytes EF BB BF stay in the text. And letters with separate
    // accents are joined first: e and U+0301 become E9, i and U+0308 become EF, since code page
    // 1252 has no such accents by themselves.
    const Case cases[] = {
        {"UTF-8 with its mark", UTF8_MARK + UTF8_TEXT, L"", ANSI_TEXT},
        {"UTF-16 with its mark", UTF16LE_MARK + UTF16LE_TEXT, L"", ANSI_TEXT},
        {"big-endian UTF-16 with its mark", UTF16BE_MARK + BigEndian(UTF16LE_TEXT), L"", ANSI_TEXT},
        {"UTF-8 without a mark: the bytes as they are, and check's warning", UTF8_TEXT, L"", UTF8_TEXT,
         "Warnings:\n  n.trig: the text looks like UTF-8: clients set to code page 1252 show \xe9 as \xc3\xa9: " +
             TextFix(".\\n.trig") + "\nwritten: the trigger will answer; 1 warning\n"},
        {"8-bit text", ANSI_TEXT, L"", ANSI_TEXT},
        {"UTF-8 without a mark, said by the option", UTF8_TEXT, L" --text-encoding utf-8", ANSI_TEXT},
        {"UTF-8 with its mark, said by the option", UTF8_MARK + UTF8_TEXT, L" --text-encoding UTF-8", ANSI_TEXT},
        {"UTF-16 without a mark, said by the option", UTF16LE_TEXT, L" --text-encoding utf-16", ANSI_TEXT},
        {"big-endian UTF-16 with its mark, said by the option", UTF16BE_MARK + BigEndian(UTF16LE_TEXT),
         L" --text-encoding utf-16", ANSI_TEXT},
        {"8-bit text that starts like a mark, said by the option", UTF8_MARK + ANSI_TEXT, L" --text-encoding ansi",
         UTF8_MARK + ANSI_TEXT},
        // As pasted from a Mac or a web page: letters and their accents apart.
        {"UTF-8 with accents apart from their letters", UTF8_MARK + "Cafe\xcc\x81 na\xc3\xafve, nai\xcc\x88ve\r\n", L"",
         "Caf\xe9 na\xefve, na\xefve\r\n"},
    };
    // MakeTriggerFolder is left out on purpose: with a trigger folder beside it, n.trig would get
    // the warning about the hub's folder and the whole output compared below would not fit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(WriteBytesToFile("text.txt", c.file));
        ProgramRun run =
            Trigtool(std::wstring(L"write n.trig --name n --description d --text-file text.txt") + c.option);
        ASSERT_TRUE(run.finished);
        // Only the row whose UTF-8 is stored unconverted has a warning; the others store 8-bit
        // text, which is a note.
        EXPECT_EQ(run.exitCode, c.warning.empty() ? 0u : 1u) << Shown(run);
        // 8-bit text is check's note, which leaves the exit code alone.
        EXPECT_EQ(run.out, "n.trig: Saved successfully.\n" +
                               (c.warning.empty() ? "Notes:\n  n.trig: " + EIGHT_BIT_NOTE +
                                                        "\nwritten: the trigger will answer; 0 warnings\n"
                                                  : c.warning));
        // The encoding a file was read in is not reported here, and neither the note nor the
        // warning belongs on this stream.
        EXPECT_EQ(run.err, "");
        std::string stored;
        ASSERT_TRUE(ReadBytesFromFile("n.trig", stored)) << Shown(run);
        // Comparing the whole file also shows that the converted length is right: nothing of the
        // longer input is left behind the text.
        EXPECT_EQ(stored, RawTrigger("n", "d", "", c.stored));
    }
}

// count lines of text, each ended by CR LF.
std::string Lines(int count, const std::string& text)
{
    std::string all;
    for (int line = 0; line < count; ++line)
        all += text + "\r\n";
    return all;
}

// A text file whose characters the code page cannot all hold is refused,
// naming the first such character and its line, and no file is written.
TEST(TrigtoolCommand, WriteRefusesATextFileWithACharacterTheCodePageLacks)
{
    // On another code page some of these characters would be convertible, and their rows would
    // fail for no fault of the tool.
    ASSERT_EQ(GetACP(), 1252u) << "the cases are characters code page 1252 lacks";
    struct Case {
        const char* what;
        std::string file;
        const wchar_t* option;
        // The whole of standard error, so the line number, the code point and the excerpt are each
        // pinned.
        std::string err;
    };
    const Case cases[] = {
        {"omega in UTF-8", UTF8_MARK + "line one\r\nGreek \xcf\x89 here\r\nline three", L"",
         "trigtool: text.txt, line 2: U+03C9 is a character the hub's 8-bit code page does not have: "
         "\"Greek \\u03c9 here\"\n"},
        {"l with stroke in UTF-16", UTF16LE_MARK + std::string("a\0\n\0b\0\n\0\x42\x01", 10), L"",
         "trigtool: text.txt, line 3: U+0142 is a character the hub's 8-bit code page does not have: "
         "\"\\u0142\"\n"},
        {"a CJK character in big-endian UTF-16", UTF16BE_MARK + std::string("\0x\x4e\x2d", 4), L"",
         "trigtool: text.txt, line 1: U+4E2D is a character the hub's 8-bit code page does not have: \"x\\u4e2d\"\n"},
        {"a character beyond 16 bits", "\xf0\x9f\x98\x80", L" --text-encoding utf-8",
         "trigtool: text.txt, line 1: U+1F600 is a character the hub's 8-bit code page does not have: "
         "\"\\ud83d\\ude00\"\n"},
        {"deep in a long line", UTF8_MARK + std::string(100, 'a') + "\xcf\x89" + std::string(100, 'b'), L"",
         "trigtool: text.txt, line 1: U+03C9 is a character the hub's 8-bit code page does not have: \"..." +
             std::string(30, 'a') + "\\u03c9" + std::string(29, 'b') + "...\"\n"},
        {"bytes that are not UTF-8 after its mark", UTF8_MARK + "ok\r\nnot \xe9 UTF-8", L"",
         "trigtool: text.txt, line 2: bytes that are not UTF-8, in a file read as UTF-8 (it starts with UTF-8's "
         "byte order mark)\n"},
        {"bytes that are not UTF-8, said by the option", "caf\xe9", L" --text-encoding utf-8",
         "trigtool: text.txt, line 1: bytes that are not UTF-8, in a file read as UTF-8 (as --text-encoding utf-8 "
         "says)\n"},
        {"a character beyond 16 bits in UTF-16", UTF16LE_MARK + std::string("a\0\n\0\x3d\xd8\x00\xde", 8), L"",
         "trigtool: text.txt, line 2: U+1F600 is a character the hub's 8-bit code page does not have: "
         "\"\\ud83d\\ude00\"\n"},
        {"omega after an accent apart from its letter", UTF8_MARK + "cafe\xcc\x81 \xcf\x89", L"",
         "trigtool: text.txt, line 1: U+03C9 is a character the hub's 8-bit code page does not have: "
         "\"caf\xe9 \\u03c9\"\n"},
        {"an accent the code page cannot join to its letter", UTF8_MARK + "aq\xcc\x81", L"",
         "trigtool: text.txt, line 1: U+0301 is a character the hub's 8-bit code page does not have: "
         "\"aq\\u0301\"\n"},
        {"a first half of a pair alone in UTF-16", UTF16LE_MARK + std::string("a\0\r\0\n\0\x3d\xd8z\0", 10), L"",
         "trigtool: text.txt, line 2: bytes that are not UTF-16 (half a surrogate pair), in a file read as UTF-16 "
         "(it starts with UTF-16's byte order mark)\n"},
        {"a second half of a pair alone in UTF-16", std::string("\x00\xde", 2), L" --text-encoding utf-16",
         "trigtool: text.txt, line 1: bytes that are not UTF-16 (half a surrogate pair), in a file read as UTF-16 "
         "(as --text-encoding utf-16 says)\n"},
        // The line is counted in the whole text, not in the piece of it
        // the character was found in.
        {"on a line far down a long text", UTF8_MARK + Lines(3000, "abc") + "x \xcf\x89\r\n", L"",
         "trigtool: text.txt, line 3001: U+03C9 is a character the hub's 8-bit code page does not have: "
         "\"x \\u03c9\"\n"},
        {"two second halves of a pair in a row in UTF-16", UTF16LE_MARK + std::string("a\0\n\0\x00\xdc\x00\xdc", 8),
         L"",
         "trigtool: text.txt, line 2: bytes that are not UTF-16 (half a surrogate pair), in a file read as UTF-16 "
         "(it starts with UTF-16's byte order mark)\n"},
        {"an odd number of bytes as UTF-16", UTF16LE_MARK + "abc", L"",
         "trigtool: text.txt holds an odd number of bytes, in a file read as UTF-16 (it starts with UTF-16's byte "
         "order mark)\n"},
    };
    // The same setup as in the test before, down to the missing trigger folder; what differs is
    // that the run must leave no trace but its message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(WriteBytesToFile("text.txt", c.file));
        ProgramRun run =
            Trigtool(std::wstring(L"write n.trig --name n --description d --text-file text.txt") + c.option);
        ASSERT_TRUE(run.finished);
        // 2 in every row: the command line is in order, and it is the file's content that cannot
        // be stored.
        EXPECT_EQ(run.exitCode, 2u) << Shown(run);
        EXPECT_EQ(run.err, c.err);
        // Shows that "Saved successfully." was not printed before the refusal.
        EXPECT_EQ(run.out, "");
        // The listing must hold the input file and nothing else, so a trigger left empty or half
        // written would show up too.
        EXPECT_EQ(ListDirectory("."), "text.txt") << "no trigger written";
    }
}

// Where the plug-in meets file in the trigger folder: its place in the
// listing.
std::size_t ListingPlace(const wchar_t* file)
{
    // Carries the question and the answer through the listing: file is what is looked for, seen
    // counts the entries met so far, place keeps the count at the moment the file was met.
    struct Look {
        const wchar_t* file;
        std::size_t seen = 0, place = 0;
    } look{file};
    // The callback captures nothing and gets its state through the context pointer, as a lambda
    // that captures does not convert to a plain function pointer. The folder is relative, so the
    // current directory must be the one above Plugins.
    ListTriggerFolder(
        L"Plugins\\Lumbrels",
        [](const TriggerFolderEntry& entry, void* context) {
            // The cast has to name the very type whose address is passed as the last argument
            // below.
            Look& look = *static_cast<Look*>(context);
            // Exact, case included, so callers give the name as it was written to the disk.
            if (std::wcscmp(entry.name, look.file) == 0)
                look.place = look.seen;
            // Counted after the comparison, so the first entry has place 0. If the listing is
            // again.trig, rules.trig, the places are 0 and 1.
            ++look.seen;
        },
        &look);
    // A file that was not met also gives 0, so the answer has a meaning only for a file that is
    // known to be there.
    return look.place;
}

// write tells, in check's words and with check's exit code, what check
// would tell of the trigger it has written and of the folder it lies in.
TEST(TrigtoolCommand, WriteTellsWhatCheckWouldOfTheTriggerItWrote)
{
    // The trigger already in the folder when most rows write theirs. Its file name and its command
    // word are both "rules", so rows can clash with either: one by the name rules.trig.txt, the
    // loop after the table by the word.
    auto rules = [] { return PutTrigger("rules.trig", RawTrigger("rules", "The rules", "", "Be nice")); };
    const CommandCase cases[] = {
        {"a trigger check has nothing to tell of", rules,
         L"write Plugins\\Lumbrels\\motd.trig --name motd --description d --text t", 0,
         "Plugins\\Lumbrels\\motd.trig: Saved successfully.\n", ""},
        {"a command word hubs refuse", rules,
         L"write \"Plugins\\Lumbrels\\my rules.trig\" --name \"my rules\" --description d --text t", 2,
         "Plugins\\Lumbrels\\my rules.trig: Saved successfully.\nWarnings:\n"
         "  my rules.trig: the command word !my rules holds a blank or a control character: it can never be typed as "
         "one command, and hubs refuse it: run: trigtool write Plugins\\Lumbrels\\my-rules.trig --from "
         "\"Plugins\\Lumbrels\\my rules.trig\" --name my-rules && del \"Plugins\\Lumbrels\\my rules.trig\"\n"
         "written, but the trigger will not answer; 1 warning\n",
         ""},
        {"a name the plug-in does not read, beside the name it would read", rules,
         L"write Plugins\\Lumbrels\\rules.trig.txt --name rules2 --description d --text t", 1,
         "Plugins\\Lumbrels\\rules.trig.txt: Saved successfully.\nWarnings:\n"
         "  rules.trig.txt: not read: its name ends in \".txt\", not \".trig\" (Explorer hides known endings, so it "
         "may show as rules.trig): rules.trig is another file here: run: ren Plugins\\Lumbrels\\rules.trig.txt "
         "rules-2.trig\n"
         "written, but the plug-in will not read it; 1 warning\n",
         ""},
        {"a name without .trig", rules, L"write Plugins\\Lumbrels\\motd.txt --name motd --description d --text t", 1,
         "  motd.txt: not read: the plug-in reads only names that end in \".trig\": run: ren "
         "Plugins\\Lumbrels\\motd.txt motd.trig\n",
         ""},
        {"the hub's folder", rules, L"write motd.trig --name motd --description d --text t", 1,
         "motd.trig: Saved successfully.\nWarnings:\n"
         "  motd.trig: not read: it is in the hub's folder, not in Plugins\\Lumbrels\\: run: move .\\motd.trig "
         ".\\Plugins\\Lumbrels\\\n"
         "written, but the plug-in will not read it; 1 warning\n",
         ""},
        {"a sub-folder of the trigger folder", [] { return MakeDirectory("Plugins\\Lumbrels\\old"); },
         L"write Plugins\\Lumbrels\\old\\motd.trig --name motd --description d --text t", 1,
         "Plugins\\Lumbrels\\old\\motd.trig: Saved successfully.\nWarnings:\n"
         "  motd.trig: not read: it is in a sub-folder of the trigger folder Plugins\\Lumbrels\\, and the plug-in "
         "reads no sub-folder: run: move Plugins\\Lumbrels\\old\\motd.trig Plugins\\Lumbrels\\\n"
         "written, but the plug-in will not read it; 1 warning\n",
         ""},
        {"a sub-folder, written from inside the trigger folder",
         [] { return MakeDirectory("Plugins\\Lumbrels\\old") && SetCurrentDirectoryA("Plugins\\Lumbrels"); },
         L"write old\\motd.trig --name motd --description d --text t", 1,
         "Lumbrels\\, and the plug-in reads no sub-folder: run: move old\\motd.trig ", ""},
        {"UTF-8 in a field", [] { return true; },
         L"write Plugins\\Lumbrels\\menu.trig --name menu --description d --title \"\u00c3\u00a9\" --text t", 1,
         "  menu.trig: the menu title looks like UTF-8: clients set to code page 1252 show \xe9 as \xc3\xa9: run: "
         "trigtool write Plugins\\Lumbrels\\menu.trig --from Plugins\\Lumbrels\\menu.trig --title \xe9\n"
         "written: the trigger will answer; 1 warning\n",
         ""},
        {"a device as the text file", [] { return true; },
         L"write Plugins\\Lumbrels\\n.trig --name n --description d --text-file nul.txt", 2, "",
         "trigtool: nul.txt is the device NUL, not a file: Windows takes NUL, CON, PRN, AUX, COM1 to COM9 and LPT1 to "
         "LPT9, with any ending, for devices: give the text file another name\n"},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeTriggerFolder());
        ASSERT_TRUE(c.prepare());
        ProgramRun run = Trigtool(c.arguments);
        // One row runs from inside the trigger folder, so the directory is set back here, before
        // the checks. It uses the whole path, which works wherever prepare has gone.
        ASSERT_TRUE(SetCurrentDirectoryW(std::wstring(scratch.Path().begin(), scratch.Path().end()).c_str()));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
        // With exit code 0 the output is compared whole, because the claim is that write says
        // nothing beyond its one line. The other rows search for a part, which lets some of them
        // leave out the lines before their warning.
        if (c.exitCode == 0)
            EXPECT_EQ(run.out, c.out) << Shown(run);
        else
            EXPECT_NE(run.out.find(c.out), std::string::npos) << Shown(run);
        EXPECT_EQ(run.err, c.err) << Shown(run);
    }

    // A word another file uses: which of the two the plug-in meets first
    // decides which one hubs refuse.
    for (const wchar_t* name : {L"again.trig", L"zzz.trig"}) {
        // The trace shows the file name, as this loop has no table with a text for each pass.
        SCOPED_TRACE(Narrow(name));
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeTriggerFolder());
        // The older trigger is written first, since the run must find its word in use.
        ASSERT_TRUE(rules());
        ProgramRun run =
            Trigtool(L"write Plugins\\Lumbrels\\" + std::wstring(name) + L" --name rules --description d --text t");
        ASSERT_TRUE(run.finished);
        // Used four times below; the texts compared are narrow, while the command line is wide.
        const std::string shown = Narrow(name);
        // The summary says which of the two will not answer, and why.
        const std::string rename = "run: trigtool write Plugins\\Lumbrels\\rules-2.trig --from Plugins\\Lumbrels\\" +
                                   shown + " --name rules-2 && del Plugins\\Lumbrels\\" + shown + "\n";
        // The order comes from the file system and need not be alphabetical, so it is asked for
        // after the write, with both files present, and not assumed from the names. Either branch
        // expects the advice to rename the file just written, even when it is the one that
        // answers.
        if (ListingPlace(name) < ListingPlace(L"rules.trig")) {
            // The written trigger answers, so this is a warning and not a failure, though it
            // silences rules.trig.
            EXPECT_EQ(run.exitCode, 1u) << Shown(run);
            EXPECT_NE(
                run.out.find("  " + shown +
                             ": !rules is also the command word of rules.trig, which comes later in the plug-in's "
                             "order: hubs now refuse that one: " +
                             rename + "written: " + shown +
                             " will answer !rules; rules.trig no longer answers "
                             "!rules: " +
                             shown + ", written now, comes first; 1 warning\n"),
                std::string::npos)
                << Shown(run);
        } else {
            // The written trigger itself will not answer, which is what 2 stands for, although the
            // file was saved.
            EXPECT_EQ(run.exitCode, 2u) << Shown(run);
            EXPECT_NE(
                run.out.find("  " + shown +
                             ": !rules is also the command word of rules.trig, which comes first in the plug-in's "
                             "order: hubs refuse the later ones: " +
                             rename + "written, but " + shown +
                             " will not answer !rules: rules.trig, which has it "
                             "too, comes first; 1 warning\n"),
                std::string::npos)
                << Shown(run);
        }
    }

    // A path too long to write says so, with its length and the limit.
    // Wine writes such a path, Windows does not: here it fails as it lies in
    // a folder that is not there.
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    const std::wstring longName = L"Plugins\\Lumbrels\\gone\\" + std::wstring(245, L'l') + L".trig";
    ProgramRun run = Trigtool(L"write " + longName + L" --name long --description d --text t");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2u) << Shown(run);
    // The path as resolved: the scratch folder, one backslash, the name. With a scratch path of 40
    // characters that is 40 + 1 + 272 = 313. Computed here because the scratch path differs
    // between machines.
    const std::size_t length = scratch.Path().size() + 1 + longName.size();
    // Only the end of the message is searched for; the long path it starts with is left out.
    EXPECT_NE(run.err.find(": Could not create file! Its path is too long to write (" + std::to_string(length) +
                           " characters once resolved, at most 259): give it a shorter name, or write it into a "
                           "folder of a shorter path\n"),
              std::string::npos)
        << Shown(run);
}

// A name Windows changes is told as the file it wrote, and a trigger it
// replaced through that name is a warning.
TEST(TrigtoolCommand, WriteTellsTheNameWindowsWrote)
{
    // The last line of the rows in which an older trigger is overwritten: it answers, yet the exit
    // code is 1 because something else was lost.
    const std::string replaced = "written: the trigger will answer; 1 warning\n";
    // The pairs of rows show the rule: a changed name is a note as long as it hits nothing, and a
    // warning once it replaces a trigger. A name given exactly as it is on the disk replaces
    // without a word, and so does a new name in capitals, which Windows keeps as given.
    const struct {
        const char* what;
        // Whether a motd.trig lies in the folder before the run.
        bool motdThere;
        // As given on the command line, trailing dots and blanks included.
        const wchar_t* name;
        DWORD exitCode;
        // Holds the name as it is on the disk, which need not be the one given. The last check of
        // the loop reads the expected file name out of this text.
        std::string out;
    } cases[] = {
        {"a trailing dot, nothing replaced", false, L"motd.trig.", 0,
         "Plugins\\Lumbrels\\motd.trig: Saved successfully.\nNotes:\n  motd.trig: the name given, \"motd.trig.\", is "
         "motd.trig to Windows, which drops a name's trailing dots and blanks\n"
         "written: the trigger will answer; 0 warnings\n"},
        {"a trailing dot over a trigger", true, L"motd.trig.", 1,
         "Plugins\\Lumbrels\\motd.trig: Saved successfully.\nWarnings:\n  motd.trig: the name given, \"motd.trig.\", "
         "is "
         "motd.trig to Windows, which drops a name's trailing dots and blanks: it replaced the trigger motd.trig\n" +
             replaced},
        {"a trailing blank over a trigger", true, L"motd.trig ", 1,
         "Plugins\\Lumbrels\\motd.trig: Saved successfully.\nWarnings:\n  motd.trig: the name given, \"motd.trig \", "
         "is "
         "motd.trig to Windows, which drops a name's trailing dots and blanks: it replaced the trigger motd.trig\n" +
             replaced},
        {"another case over a trigger", true, L"MOTD.TRIG", 1,
         "Plugins\\Lumbrels\\motd.trig: Saved successfully.\nWarnings:\n  motd.trig: the name given, \"MOTD.TRIG\", is "
         "motd.trig to Windows, which ignores case in names: it replaced the trigger motd.trig\n" +
             replaced},
        {"another case and a dot over a trigger", true, L"Motd.trig..", 1,
         "  motd.trig: the name given, \"Motd.trig..\", is motd.trig to Windows, which drops a name's trailing dots "
         "and "
         "blanks and ignores case in names: it replaced the trigger motd.trig\n"},
        {"a name of its own, in capitals", false, L"MOTD.TRIG", 0,
         "Plugins\\Lumbrels\\MOTD.TRIG: Saved successfully.\n"},
        {"the very name of a trigger", true, L"motd.trig", 0, "Plugins\\Lumbrels\\motd.trig: Saved successfully.\n"},
    };
    // auto, as the row's type has no name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeTriggerFolder());
        if (c.motdThere) {
            // Its description and text differ from what the run writes, so it is an older trigger
            // and not the same one again.
            ASSERT_TRUE(PutTrigger("motd.trig", RawTrigger("motd", "old", "", "old")));
        }
        // The quotes keep a trailing blank inside the argument; without them it would only
        // separate it from --name.
        ProgramRun run = Trigtool(L"write \"Plugins\\Lumbrels\\" + std::wstring(c.name) +
                                  L"\" --name motd --description d --text new");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
        // Whole for exit code 0, so the two rows about a name of its own and the very name also
        // prove that no note is printed.
        if (c.exitCode == 0)
            EXPECT_EQ(run.out, c.out) << Shown(run);
        else
            EXPECT_NE(run.out.find(c.out), std::string::npos) << Shown(run);
        // One name in the listing means that the write made no second file. The capitals are
        // looked for with their colon, so just the row that reports "MOTD.TRIG: Saved" matches;
        // where the capitals were given over an older motd.trig, the text has them before a quote,
        // and the file keeps its old spelling.
        EXPECT_EQ(ListDirectory("Plugins\\Lumbrels"),
                  c.out.find("MOTD.TRIG:") != std::string::npos ? "MOTD.TRIG" : "motd.trig");
    }
}

// After a wrong command line the usage is short enough to leave the reason
// on the screen; --help tells everything.
TEST(TrigtoolCommand, AWrongCommandLineGetsAShortUsage)
{
    // One wrong line of each kind: no verb, an unknown one, too many folders, a missing value.
    // They are refused for their command lines, so no scratch folder is needed.
    for (const wchar_t* arguments : {L"", L"list", L"check a b", L"write n.trig --name"}) {
        SCOPED_TRACE(Narrow(arguments));
        ProgramRun run = Trigtool(arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 3u) << Shown(run);
        EXPECT_EQ(run.out, "");
        // rfind with position 0 can match only at the start, so this says that the reason comes
        // before the usage.
        EXPECT_EQ(run.err.rfind("trigtool: ", 0), 0u) << Shown(run);
        // Counts line ends, the reason's own included.
        EXPECT_LE(std::count(run.err.begin(), run.err.end(), '\n'), 10) << Shown(run);
        // The line breaks in front of the verbs pin each to a line of its own; the last two parts
        // point to where the rest is told.
        for (const char* part : {"\n  trigtool check [FOLDER] ", "\n  trigtool show FILE ", "\n  trigtool write FILE ",
                                 "trigtool --help\n", "Lumbrel-README.txt"})
            EXPECT_NE(run.err.find(part), std::string::npos) << part << "\n" << Shown(run);
        // Each usage line fits the 80 columns a console window opens with:
        // a line of 80 would wrap.
        for (std::size_t start = run.err.find("usage:"), end = 0; start < run.err.size(); start = end + 1) {
            // When the last line has no LF, find gives npos and min turns that into the text's
            // size; start then becomes size + 1 and the loop ends.
            end = std::min(run.err.find('\n', start), run.err.size());
            std::string line = run.err.substr(start, end - start);
            // A CR before the LF takes no column, so it is taken off: a line of 79 characters and
            // a CR passes, one of 80 does not.
            EXPECT_LT(line.size() - (line.ends_with('\r') ? 1 : 0), 80u) << line;
        }
    }
    // Asked for, the full help is a success and goes to standard output, where the wrong lines
    // above left nothing.
    ProgramRun help = Trigtool(L"--help");
    EXPECT_EQ(help.exitCode, 0u) << Shown(help);
    EXPECT_NE(help.out.find("--text-encoding ansi|utf-8|utf-16"), std::string::npos) << Shown(help);
    EXPECT_NE(help.out.find("exit codes:"), std::string::npos) << Shown(help);
}

// A text file larger than trigtool can hold gets a plain refusal.
TEST(TrigtoolCommand, WriteRefusesATextFileTooLargeForMemory)
{
    // The huge file lies in a folder of its own, which the last check lists.
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    // 2 to the power of 30, the 1073741824 that the message must show; unsigned long long keeps
    // the arithmetic on file positions in 64 bits.
    constexpr unsigned long long GIGABYTE = 1ull << 30;
    // A sparse file has this size without taking it up on the disk. The two pieces are its first
    // bytes and its last 5, as "end" with CR LF is 5 bytes and so ends exactly at the size.
    ASSERT_TRUE(WriteSparseFile("huge.txt", GIGABYTE, {{0, "the start"}, {GIGABYTE - 5, "end\r\n"}}));
    ProgramRun run = Trigtool(L"write n.trig --name n --description d --text-file huge.txt");
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2u) << Shown(run);
    // The size is told in bytes and the limit in MB; the file is four times as large as that
    // limit.
    EXPECT_EQ(run.err, "trigtool: huge.txt is 1073741824 bytes, too large a text for trigtool to hold in memory "
                       "(it takes 256 MB at most)\n");
    // The refusal must come before n.trig is created.
    EXPECT_EQ(ListDirectory("."), "huge.txt") << "no trigger written";
}

// A script reading trigtool's output through a pipe that closed (or from a
// full disk) must not take a cut listing for a whole one.
TEST(TrigtoolCommand, OutputThatCannotBeWrittenIsAFailure)
{
    // TRUE makes the pipe's handles inheritable, without which the tool could not write to its
    // end.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0)) << GetLastError();
    // Owns the write end until the test is over; it must stay open here through the whole run,
    // since the tool gets its output handle from it.
    UniqueHandle writer(writeEnd);
    // Closed before the tool starts: this handle is inheritable too, and a copy of it in the tool
    // would keep the pipe open for reading.
    CloseHandle(readEnd);  // every write into the pipe now fails
    // --help is used because it prints a good deal, needs no files and would otherwise give exit
    // code 0, so the failure can come from the output alone.
    ProgramRun run = RunProgram(BesideThisProgram(L"trigtool.exe"), L"--help", 60000, writer.Get());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2u) << Shown(run);
    // The message goes to standard error, which is still whole when the output is not.
    EXPECT_NE(run.err.find("trigtool: could not write the output"), std::string::npos) << Shown(run);
}

}  // namespace
