// The folder check's texts from plain facts, without a file: the reasons,
// the warnings and notes, what looks like UTF-8, and the names the plug-in
// does not read.
#include "command_line_text.h"
#include "trigger_verdict.h"
#include "trigger_warnings.h"
#include "unread_entries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A code page that spells only Latin-1, as 1252 does for U+00A0 to U+00FF.
std::string SpellLatin1(char32_t character)
{
    // Latin-1 gives these characters the byte of their own number, so the cast is the whole
    // conversion: U+00E9 becomes \xe9. An empty result means the code page has no such character,
    // and the warning then names it by number, as U+4E2D.
    return character >= 0xA0 && character <= 0xFF ? std::string(1, static_cast<char>(character)) : std::string();
}

// The number is what the texts print; the function is what spells the character meant.
const HubCodePage CODE_PAGE_1252{1252, SpellLatin1};

// The fixes the UTF-8 warnings end with.
const std::string TEXT_FIX =
    "if it was saved as UTF-8 (Notepad saves so), write the trigger again with its text read as UTF-8";
// Ends the warnings on the word, the description and the menu title; the text's warning ends with
// TEXT_FIX, since a text can be read again from its bytes.
const std::string RETYPE = "type it again in Sornak (Load, then Save), or write the trigger with trigtool write";

// The field called name holds the command word, not a file name. The order here is word,
// description, title, which the case rows rely on.
TriggerHeader Header(std::string_view word, std::string_view description, std::string_view title)
{
    TriggerHeader header;
    SetTriggerFieldText(header.name, word);
    SetTriggerFieldText(header.description, description);
    SetTriggerFieldText(header.userCommandTitle, title);
    return header;
}

// A row that expects false gives 0 for first, and that value is not compared.
struct Utf8Case {
    std::string text;
    bool looksLikeUtf8;
    char32_t first;  // when it does
};

TEST(FolderTexts, Utf8IsValidUtf8WithAMultiByteCharacter)
{
    // One bad byte rejects the whole text, even after a valid character. Plain ASCII is valid
    // UTF-8 but reads the same in both encodings, so it does not count. For \xc3\xa9 the character
    // is 3 * 64 + 41 = 233, or U+00E9; for \xe2\x82\xac it is 2 * 4096 + 2 * 64 + 44 = 8364, or
    // U+20AC.
    const Utf8Case cases[] = {
        {"", false, 0},
        {"plain ASCII\r\n", false, 0},
        {"caf\xe9", false, 0},                      // 1252: a lead byte without its continuation
        {"Caf\xc3\xa9", true, 0xE9},                // what Notepad saves
        {"\xe2\x82\xac 2", true, 0x20AC},           // three bytes
        {"a \xf0\x9f\x98\x80", true, 0x1F600},      // four bytes
        {"\xc3\xa9\xe9", false, 0},                 // one valid character, then 1252
        {"\xc0\xaf", false, 0},                     // an overlong "/"
        {"\xe0\x80\xaf", false, 0},                 // overlong in three
        {"\xed\xa0\x80", false, 0},                 // a surrogate
        {"\xf4\x90\x80\x80", false, 0},             // beyond U+10FFFF
        {"\xe2\x82", false, 0},                     // cut short
        {"\x80", false, 0},                         // a continuation alone
        {"\xc2\xbb Sharing \xc2\xab", true, 0xBB},  // the first one is named
    };
    for (const Utf8Case& c : cases) {
        // PrintToString escapes the bytes, so a failure names its case readably even where they
        // are not valid text.
        SCOPED_TRACE(testing::PrintToString(c.text));
        Utf8Character first{};
        EXPECT_EQ(LooksLikeUtf8(c.text, first), c.looksLikeUtf8);
        // What first holds after a false result is not part of what is tested.
        if (c.looksLikeUtf8) {
            EXPECT_EQ(first.character, c.first);
        }
    }
}

// The prefix in notes stands for the kind, so one list of strings checks the kind, the wording and
// the order together.
struct WarningCase {
    const char* what;
    TriggerHeader header;
    std::string text;
    std::vector<std::string> notes;  // in order, each "W: " for a warning or "N: " for a note
};

TEST(FolderTexts, WarningsAndNotesNameTheCodePage)
{
    // The order is word, description, menu title, text. A field that looks like UTF-8 gets the
    // warning alone, although its bytes are 8-bit as well. The proposed word joins its parts with
    // one hyphen and drops what is at the end: "my  rules " becomes my-rules, and the control
    // character after bell goes. In the message that character is shown as \x07, so that it cannot
    // disturb the output.
    const WarningCase cases[] = {
        {"nothing to tell", Header("rules", "The rules", "Rules"), "Be nice", {}},
        {"8-bit text and word are notes",
         Header("caf\xe9", "about", ""),
         "caf\xe9",
         {"N: the command word holds 8-bit characters: only clients set to code page 1252 (the hub's) can type it",
          "N: the text holds 8-bit characters: clients set to code page 1252 (the hub's) show them as meant, others "
          "show other characters"}},
        {"UTF-8 text is a warning, and not also a note",
         Header("cafe", "about", ""),
         "Caf\xc3\xa9",
         {"W: the text looks like UTF-8: clients set to code page 1252 show \xe9 as \xc3\xa9: " + TEXT_FIX}},
        {"a character the code page lacks is named by its number",
         Header("cafe", "about", ""),
         "\xe4\xb8\xad \xf0\x9f\x98\x80",
         {"W: the text looks like UTF-8: clients set to code page 1252 show U+4E2D as \xe4\xb8\xad: " + TEXT_FIX}},
        {"every field",
         Header("men\xc3\xbc", "Caf\xc3\xa9", "\xc2\xbb Top"),
         "\xe2\x82\xac",
         {"W: the command word looks like UTF-8: clients set to code page 1252 show \xfc as \xc3\xbc: " + RETYPE,
          "W: the description looks like UTF-8: clients set to code page 1252 show \xe9 as \xc3\xa9: " + RETYPE,
          "W: the menu title looks like UTF-8: clients set to code page 1252 show \xbb as \xc2\xbb: " + RETYPE,
          "W: the text looks like UTF-8: clients set to code page 1252 show U+20AC as \xe2\x82\xac: " + TEXT_FIX}},
        {"words hubs refuse",
         Header("bell\x07", "about", ""),
         "x",
         {"W: the command word !bell\\x07 holds a blank or a control character: it can never be typed as one "
          "command, and hubs refuse it: write the trigger again with one word, such as !bell"}},
        {"a word of two words: the fix joins them",
         Header("my  rules ", "about", ""),
         "x",
         {"W: the command word !my  rules  holds a blank or a control character: it can never be typed as one "
          "command, and hubs refuse it: write the trigger again with one word, such as !my-rules"}},
        {"an empty word",
         Header("", "about", ""),
         "x",
         {"W: the command word is empty: no one can type it, and hubs refuse it: write the trigger again with a "
          "command word"}},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> notes;
        // An empty EntryNaming is enough, because these expected texts name no file; the prefix
        // comes from IsWarning, so a kind that changes sides fails here even with the same words.
        for (const TriggerWarningNote& note : TriggerWarnings(EntryNaming{}, c.header, c.text, CODE_PAGE_1252))
            notes.push_back((IsWarning(note.kind) ? "W: " : "N: ") + note.text);
        EXPECT_EQ(notes, c.notes);
    }
    // Another code page is named as it is.
    auto notes = TriggerWarnings(EntryNaming{}, Header("x", "about", ""), "\xd0\xb6", HubCodePage{1251, nullptr});
    // An ASSERT, because the next line reads notes[0], which does not exist in an empty vector.
    ASSERT_EQ(notes.size(), 1u);
    // Without a spelling function the character is named by its number: \xd0\xb6 is 16 * 64 + 54 =
    // 1078, or U+0436.
    EXPECT_EQ(notes[0].text,
              "the text looks like UTF-8: clients set to code page 1251 show U+0436 as \xd0\xb6: " + TEXT_FIX);
}

TEST(FolderTexts, ReasonsComeFromPlainFacts)
{
    // Both ways to open the file fail here: the full path has 300 characters, and the path by the
    // short name is too long as well, so the reason must tell of both.
    EntryNaming tooLong{TriggerEntryNaming::OwnNameTooLong, ShortNameProblem::TooLong, 300, "LLLLLL~1.TRI"};
    EXPECT_EQ(SkipReasonText(tooLong, {TriggerVerdict::PathTooLong, 3, 900}),
              "its path is too long to open (300 characters once resolved, at most 259), and the path by its short "
              "name LLLLLL~1.TRI is too long as well: give it a shorter name");
    // The largest 32-bit error code has to print as an unsigned number, not as -1.
    EXPECT_EQ(SkipReasonText(EntryNaming{}, {TriggerVerdict::CannotOpen, 4294967295u, 0}),
              "it cannot be opened (error 4294967295): check it again, or copy it anew");
    // The text is what follows the head, so its size is the file's less 768: 5000000000 - 768 =
    // 4999999232. Both numbers need more than 32 bits, which would show a size cut down on the
    // way.
    EXPECT_EQ(SkipReasonText(EntryNaming{}, {TriggerVerdict::CannotReadWhole, 0, 5000000000ull}),
              "it could not be read whole: its text of 4999999232 bytes is too large to hold in memory, or reading "
              "failed: close other programs and check again, or give it a shorter text");
    // A trigger that loads has no reason to be skipped, so the text is empty.
    EXPECT_EQ(SkipReasonText(EntryNaming{}, {TriggerVerdict::Loads, 0, 800}), "");
}

// Each reason tells its own cause: a read denied is no path too long (the
// verdict from the error code is NativeEntryVerdict's).
TEST(FolderTexts, EachReasonTellsItsOwnCause)
{
    // Only a part of each reason is compared, the part that tells the cause and what to do about
    // it.
    const struct {
        TriggerVerdict verdict;
        const char* reason;  // a part of it
    } cases[] = {
        {TriggerVerdict::AccessDenied, "it may not be read (access denied): give the hub's account the right"},
        {TriggerVerdict::HeldOpen, "holds it open without sharing it: close that program"},
        {TriggerVerdict::Gone, "it was gone when it was opened: check the folder again"},
        {TriggerVerdict::IsFolder, "it is a folder, not a file: give it a name that does not end in .trig"},
        {TriggerVerdict::Empty, "it is empty: write it again with Sornak or trigtool write, or delete it"},
    };
    for (const auto& c : cases) {
        // The naming says on purpose that the path is too long, and the error code is the same in
        // each row, so the right reason can come only from the verdict.
        EntryNaming naming{TriggerEntryNaming::OwnNameTooLong, ShortNameProblem::Missing, 300, ""};
        std::string reason = SkipReasonText(naming, {c.verdict, 5, 800});
        SCOPED_TRACE(reason);
        EXPECT_NE(reason.find(c.reason), std::string::npos);
        // The length of the path is not what stopped these entries, and advice to shorten the name
        // would send the operator the wrong way.
        EXPECT_EQ(reason.find("too long"), std::string::npos);
        EXPECT_EQ(reason.find("shorter name"), std::string::npos);
    }
}

// Makes each name free, so the proposals below are the first choice, without a number. It ignores
// its context, which is why nullptr can be passed with it.
bool NothingTaken(std::string_view, const void*)
{
    return false;
}

struct NameCase {
    std::string name;
    bool misnamed;
    std::string text;  // for a misnamed one
};

TEST(FolderTexts, NamesHoldingDotTrigThatDoNotEndWithIt)
{
    // The Explorer remark appears only where the name without its last ending is itself a
    // trigger's: hiding ".txt" turns rules.trig.txt into rules.trig, but rules.trigx.txt into
    // rules.trigx. Case is ignored in the search and kept in the proposal, as in Rules.TRIG. A
    // name without ".trig" in it, such as rules.txt, is not taken for a misnamed trigger.
    const NameCase cases[] = {
        {"rules.trig", false, ""},
        {"RULES.TRIG", false, ""},
        {"rules.txt", false, ""},
        {"trig", false, ""},
        {"rules.trig.txt", true,
         "not read: its name ends in \".txt\", not \".trig\" (Explorer hides known endings, so it may show as "
         "rules.trig): rename it rules.trig"},
        {"Rules.TRIG.bak", true,
         "not read: its name ends in \".bak\", not \".trig\" (Explorer hides known endings, so it may show as "
         "Rules.TRIG): rename it Rules.TRIG"},
        {"a.trig.trig.old", true,
         "not read: its name ends in \".old\", not \".trig\" (Explorer hides known endings, so it may show as "
         "a.trig.trig): rename it a.trig.trig"},
        {"old.trigger", true, "not read: its name ends in \".trigger\", not \".trig\": rename it old.trig"},
        {"rules.trigx.txt", true, "not read: its name ends in \".txt\", not \".trig\": rename it rules.trig"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsMisnamedTrigger(c.name), c.misnamed);
        if (c.misnamed) {
            EXPECT_EQ(MisnamedTriggerText(c.name, NothingTaken, nullptr), c.text);
        }
    }
}

// A value in a fix's command: as it is, quoted, or refused where cmd would
// expand it or end the command whatever the quotes.
TEST(FolderTexts, ACommandsValueIsQuotedOrRefusedForCmd)
{
    // Quotes are added only where cmd would split the value or act on a character in it, and for
    // an empty value, which would otherwise vanish from the command. A backslash at the end is
    // refused only when quotes are needed: in "my folder\" the program would read the backslash
    // and the quote as a literal quote, and the argument would run on.
    const struct {
        const char* what;
        std::string value;
        bool taken;
        std::string argument;
    } cases[] = {
        {"a plain word", "rules", true, "rules"},
        {"a path", ".\\Plugins\\Lumbrels\\rules.trig", true, ".\\Plugins\\Lumbrels\\rules.trig"},
        {"8-bit letters", "caf\xe9", true, "caf\xe9"},
        {"a blank", "my rules", true, "\"my rules\""},
        {"cmd's own characters, safe inside quotes", "a&b|c<d>e^f(g)", true, "\"a&b|c<d>e^f(g)\""},
        {"what cmd splits internal commands at", "a,b;c=d", true, "\"a,b;c=d\""},
        {"nothing", "", true, "\"\""},
        {"a percent sign, which cmd expands inside quotes", "100%", false, ""},
        {"a variable", "%PATH%", false, ""},
        {"a quote, which ends the quoted part", "say \"hi\" & go", false, ""},
        {"a line break, which ends the command", "one\r\ntwo", false, ""},
        {"a TAB", "one\ttwo", false, ""},
        {"a backslash before the closing quote", "my folder\\", false, ""},
        {"a backslash at the end, no quotes needed", "folder\\", true, "folder\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // No row expects this value, so a call that returns true without setting the argument
        // fails.
        std::string argument = "untouched";
        EXPECT_EQ(CommandArgument(c.value, argument), c.taken);
        if (c.taken) {
            EXPECT_EQ(argument, c.argument);
        }
    }
    // An empty command is left out instead of leaving a bare "&&", which cmd would reject. With
    // "&&" the second command runs only if the first succeeded, so a file is not deleted after a
    // failed step.
    EXPECT_EQ(CommandsInTurn({"ren a b", "", "del c"}), "ren a b && del c");
}

}  // namespace
