// What an operator should know about a trigger that loads: warnings, which
// make trigtool's check exit with 1, and notes, which leave its exit code
// alone. Needs no Windows: the facts come in plain fields.
#pragma once

#include "trigger_entry_naming.h"
#include "trigger_file.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class TriggerWarning {
    OpenedByShortName,  // loads only where short names exist
    EmptyWord,
    BlankInWord,      // a space, TAB, line break or other control character
    BangInWord,       // users must type "!!word"
    ReservedInWord,   // "|" or "$"
    Utf8InWord,       // each of these four: valid UTF-8 with multi-byte sequences
    EightBitInWord,   // a note
    FieldWithoutEnd,  // 256 bytes without a NUL: the last is dropped
    EmptyDescription,
    BrokenDescription,  // "|" or a control character in the help line
    Utf8InDescription,
    Utf8InTitle,
    EmptyText,
    PipeInText,
    Utf8InText,
    EightBitInText,  // a note
    DuplicateWord,   // a trigger earlier in the plug-in's order has the same word
    PlainText,       // the file is a text saved under a trigger's name: told instead of all the others
};

// Whether it is a warning rather than a note.
bool IsWarning(TriggerWarning kind);

struct TriggerWarningNote {
    TriggerWarning kind;
    std::string text;  // the finding, then what to do in words
    // The finding alone, for a command that mends it to follow
    // (AddFixCommands); empty for a note.
    std::string what;
    // The value such a command writes into the trigger: the command word,
    // description, title or text it proposes, a field's UTF-8 brought into
    // the code page, or "utf-8" for a text whose every character the code
    // page has; empty when none would mend it.
    std::string value;
};

// The hub's 8-bit code page, as the texts name it.
struct HubCodePage {
    uint32_t number;  // 1252 in Western Europe
    // The character in that code page exactly, or empty when it has none.
    std::string (*spell)(char32_t character);
};

// What an operator should know about a trigger that loads, in a fixed
// order; DuplicateWord is left to DuplicateWordNote, which needs the others.
std::vector<TriggerWarningNote> TriggerWarnings(const EntryNaming& naming, const TriggerHeader& header,
                                                std::string_view text, const HubCodePage& codePage);
TriggerWarningNote DuplicateWordNote(std::string_view word, std::string_view firstFile);

// Whether a file's first bytes are a text rather than a trigger's head: a
// UTF-8 or UTF-16 byte order mark, or no NUL (which ends every field the
// editor writes) and no control character but TAB, CR and LF.
bool LooksLikePlainText(std::string_view head);

// For a file that is a text: what it is, and in words how to make a
// trigger of it (AddFixCommands gives the command where it can).
inline constexpr std::string_view PLAIN_TEXT_TEXT =
    "this is a text file, not a trigger: rename it to a name ending in .txt, then write the trigger from it with "
    "trigtool write --text-file";
inline constexpr std::string_view PLAIN_TEXT_WHAT = "this is a text file, not a trigger";

// The word as one a hub takes and a Command Prompt passes as it is: its
// blanks as "-", without control characters, "!" at its start, "|", "$",
// ":" (which the editor refuses), "%" and quotes; "word" when nothing is
// left.
std::string OneWord(std::string_view word);

// text, valid UTF-8, in the code page exactly, into converted; false when
// a character of it is not in the code page (or the code page cannot be
// spelt).
bool Utf8InCodePage(std::string_view text, const HubCodePage& codePage, std::string& converted);

// The first character of text written in more than one byte, when the whole
// of text is valid UTF-8 (what Notepad saves) and holds one; else false.
struct Utf8Character {
    char32_t character;
    std::string_view bytes;  // its bytes in text
};
bool LooksLikeUtf8(std::string_view text, Utf8Character& first);
