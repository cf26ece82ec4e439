// The lines check and write print of what the folder check found, from
// plain records: the notes of one kind in one line, what write tells of the
// trigger it wrote and its exit's grounds, the free names a rename proposes,
// a folder below the trigger folder, and the lines wrapped for a window.
#include "folder_findings.h"
#include "unread_entries.h"
#include "wrapped_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Feeds hand-made records to the functions that word the folder check's findings and compares
// their output character by character, so no trigger file or folder is needed. Loads builds
// records that load, with warnings or a refusal of the command word laid on top. InSet answers
// whether a name is taken, from a std::set handed along as an untyped pointer. The expected
// strings are what an operator reads, so a changed wording, order or plural fails here.
CheckedEntry Loads(const std::string& file, const std::string& word, std::vector<TriggerWarningNote> warnings = {},
                   CommandWordRefusal refusal = CommandWordRefusal::None)
{
    CheckedEntry entry{};
    entry.file = file;
    entry.verdict = TriggerVerdict::Loads;
    entry.word = word;
    entry.refusal = refusal;
    entry.warnings = std::move(warnings);
    return entry;
}

// The kind decides where a note is told, not its text: in the first test EIGHT_BIT comes out of
// NoteLines and PIPE out of WarningLines.
const TriggerWarningNote EIGHT_BIT{TriggerWarning::EightBitInText, "the text holds 8-bit characters", "", ""};
const TriggerWarningNote PIPE{TriggerWarning::PipeInText, "the text holds \"|\"", "", ""};

// The context must point to a std::set<std::string> that outlives the call, since the cast below
// cannot check it. The lookup compares bytes, so case counts.
bool InSet(std::string_view name, const void* context)
{
    return static_cast<const std::set<std::string>*>(context)->count(std::string(name)) != 0;
}

TEST(FolderFindings, NotesOfOneTextShareALineInTheOrderOfTheirFirstFile)
{
    // a.trig and c.trig carry the same note with b.trig between them, and b.trig carries one
    // warning and one note, so both the grouping and the split by kind are put to use.
    const std::vector<CheckedEntry> entries = {
        Loads("a.trig", "a", {EIGHT_BIT}),
        Loads("b.trig", "b",
              {PIPE, {TriggerWarning::EightBitInWord, "the command word holds 8-bit characters", "", ""}}),
        Loads("c.trig", "c", {EIGHT_BIT}),
    };
    // c.trig joins the line of a.trig, which stands first because a.trig is the first entry with
    // any note. The "|" of b.trig is missing because it is a warning.
    EXPECT_EQ(NoteLines(entries), (std::vector<std::string>{"a.trig, c.trig: the text holds 8-bit characters",
                                                            "b.trig: the command word holds 8-bit characters"}));
    // The file that is not read comes ahead of the warnings of the triggers that load.
    EXPECT_EQ(WarningLines(entries, {{"old", "not read"}}),
              (std::vector<std::string>{"old: not read", "b.trig: the text holds \"|\""}));
    // The two warnings are the "|" and the file that is not read; the three 8-bit notes do not
    // count. That file is not among the skipped ones either, hence 0 there.
    EXPECT_EQ(
        SummaryLine(CountFindings(entries, {{"old", "not read"}})),
        "3 triggers will answer; 0 load but hubs refuse their command words; 0 files will be skipped; 2 warnings");
}

TEST(FolderFindings, WriteTellsWhatCheckFoundOfTheTriggerItWrote)
{
    // The names a proposal must avoid. With rules.trig taken the new word's file becomes
    // rules-2.trig, and with motd.trig taken motd.txt is renamed to motd-2.trig.
    const std::set<std::string> names = {"rules.trig", "again.trig", "motd.trig"};
    struct Case {
        const char* what;
        std::vector<CheckedEntry> entries;
        std::vector<UnreadEntry> unread;
        const char* file;
        std::vector<std::string> warnings;
        // The underscore keeps this flag apart from the vector unread above.
        bool refused, unread_;
        std::string summary;
    };
    // The rows with one word twice tell both sides: writing the earlier file is a warning that
    // names the later one, writing the later file is a refusal without a warning. With three files
    // the second warning gives no command of its own, because the new word in the first mends
    // both.
    const Case cases[] = {
        {"nothing to tell",
         {Loads("rules.trig", "rules")},
         {},
         "rules.trig",
         {},
         false,
         false,
         "written: the trigger will answer; 0 warnings"},
        {"its own warning, found in any case",
         {Loads("Rules.trig", "rules", {PIPE})},
         {},
         "rules.TRIG",
         {"the text holds \"|\""},
         false,
         false,
         "written: the trigger will answer; 1 warning"},
        {"a word hubs refuse",
         {Loads("my rules.trig", "my rules", {}, CommandWordRefusal::Blank)},
         {},
         "my rules.trig",
         {},
         true,
         false,
         "written, but the trigger will not answer; 0 warnings"},
        {"the earlier of two with one word",
         {Loads("again.trig", "rules"), Loads("rules.trig", "rules", {}, CommandWordRefusal::Taken)},
         {},
         "again.trig",
         {"!rules is also the command word of rules.trig, which comes later in the plug-in's order: hubs now refuse "
          "that one: run: trigtool write rules-2.trig --from again.trig --name rules-2 && del again.trig"},
         false,
         false,
         "written: again.trig will answer !rules; rules.trig no longer answers !rules: again.trig, written now, comes "
         "first; 1 warning"},
        {"the earlier of three with one word",
         {Loads("again.trig", "rules"), Loads("rules.trig", "rules", {}, CommandWordRefusal::Taken),
          Loads("zzz.trig", "rules", {}, CommandWordRefusal::Taken)},
         {},
         "again.trig",
         {"!rules is also the command word of rules.trig, which comes later in the plug-in's order: hubs now refuse "
          "that one: run: trigtool write rules-2.trig --from again.trig --name rules-2 && del again.trig",
          "!rules is also the command word of zzz.trig, which comes later in the plug-in's order: hubs now refuse "
          "that one: the new word above mends this too"},
         false,
         false,
         "written: again.trig will answer !rules; rules.trig, zzz.trig no longer answer !rules: again.trig, written "
         "now, comes first; 2 warnings"},
        {"the later of two with one word: the written one is told first",
         {Loads("again.trig", "rules"), Loads("rules.trig", "rules", {}, CommandWordRefusal::Taken)},
         {},
         "rules.trig",
         {},
         true,
         false,
         "written, but rules.trig will not answer !rules: again.trig, which has it too, comes first; 0 warnings"},
        {"a name the plug-in does not read",
         {Loads("rules.trig", "rules")},
         {{"rules.trig.txt", "not read: why"}},
         "rules.trig.txt",
         {"not read: why"},
         false,
         true,
         "written, but the plug-in will not read it; 1 warning"},
        {"a name without .trig, renamed to a free one",
         {},
         {},
         "motd.txt",
         {"not read: the plug-in reads only names that end in \".trig\": run: ren motd.txt motd-2.trig"},
         false,
         true,
         "written, but the plug-in will not read it; 1 warning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WrittenFindings findings = FindingsOfWritten(c.entries, c.unread, c.file, InSet, &names, "");
        EXPECT_EQ(findings.warnings, c.warnings);
        EXPECT_EQ(findings.refused, c.refused);
        EXPECT_EQ(findings.unread, c.unread_);
        // The line is made from the findings alone, so they must carry the names in a clash too.
        // One loser gives "rules.trig no longer answers", two give "rules.trig, zzz.trig no longer
        // answer".
        EXPECT_EQ(WrittenSummaryLine(findings), c.summary);
    }
}

TEST(FolderFindings, ARenameProposesAFreeName)
{
    const std::set<std::string> names = {"rules.trig", "rules-2.trig"};
    EXPECT_EQ(FreeName("motd.trig", InSet, &names), "motd.trig");
    // The number goes before the ending and starts at 2: rules.trig and rules-2.trig are taken, so
    // the result is rules-3.trig.
    EXPECT_EQ(FreeName("rules.trig", InSet, &names), "rules-3.trig");
    // Without ".txt" the name would be rules.trig, which is taken, so the text says so and
    // proposes the free name instead.
    EXPECT_EQ(MisnamedTriggerText("rules.trig.txt", InSet, &names),
              "not read: its name ends in \".txt\", not \".trig\" (Explorer hides known endings, so it may show as "
              "rules.trig): rules.trig is another file here: rename it rules-3.trig");
}

TEST(FolderFindings, AFolderBelowTheTriggerFolderIsFound)
{
    // The part given back ends with the trigger folder in the path's own case and slashes, also
    // from two levels down. The trigger folder is not below itself, and MyPlugins does not match
    // because a folder name must match from its start.
    const struct {
        const char* folder;
        bool below;
        const char* above;
    } cases[] = {
        {"Plugins\\Lumbrels\\old\\", true, "Plugins\\Lumbrels\\"},
        {"Z:\\hub\\plugins\\lumbrels\\a\\b\\", true, "Z:\\hub\\plugins\\lumbrels\\"},
        {"C:/hub/Plugins/Lumbrels/old/", true, "C:/hub/Plugins/Lumbrels/"},
        {"Plugins\\Lumbrels\\", false, ""},
        {"Z:\\hub\\MyPlugins\\Lumbrels\\old\\", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // Made anew for each case, so the rows that expect false also show that nothing was put
        // into it.
        std::string above;
        EXPECT_EQ(BelowTriggerFolder(c.folder, "Plugins\\Lumbrels\\", above), c.below);
        EXPECT_EQ(above, c.above);
    }
}

TEST(FolderFindings, LinesWrapBetweenWordsWithAHangingIndent)
{
    // Later lines are indented four deeper than their own line. At width 16 "  a.trig: one two"
    // would take 17 columns, so it is cut after "one", and "      two three" takes 15. At width 5
    // an indent of four would leave one column, so none is used. A command after "run:" gets its
    // own line even where all would fit, and is not cut, so that it can be copied whole.
    const struct {
        const char* what;
        std::string text;
        std::size_t width;
        std::string wrapped;
    } cases[] = {
        {"short enough", "  a.trig: fine\r\n", 20, "  a.trig: fine\r\n"},
        {"between words, deeper after", "  a.trig: one two three four five\n", 16,
         "  a.trig: one\n      two three\n      four five\n"},
        {"blanks at the cut go", "word1     word2\n", 10, "word1\n    word2\n"},
        {"a word longer than the line is cut", "abcdefghijklmnop klm\n", 10, "abcdefghij\n    klmnop\n    klm\n"},
        {"line ends kept; no indent where it leaves too little room", "aa bb cc\r\ndd ee\n", 5, "aa bb\ncc\r\ndd ee\n"},
        {"no width: whole", "  a.trig: one two three four five\n", 0, "  a.trig: one two three four five\n"},
        {"a fix's command on a line of its own, uncut", "  a.trig: one two: run: ren a.trig b.trig && del c\r\n", 16,
         "  a.trig: one\n      two:\n      run: ren a.trig b.trig && del c\r\n"},
        {"a short line with a command", "a: run: x\n", 40, "a:\n    run: x\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WrappedText(c.text, c.width), c.wrapped);
    }
}

}  // namespace
