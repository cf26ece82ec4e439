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
    std::string text;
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

// For a file that is a text (shown as file), with a free name textName for
// it ("notes.txt"): what it is and how to make a trigger of it, by a
// command whose paths start with folder (as the check was given it, so
// that the command works where the check ran; empty for none), read as
// UTF-8 when utf8 says the text is UTF-8 without a mark.
std::string PlainTextText(std::string_view folder, std::string_view file, std::string_view textName, bool utf8);
TriggerWarningNote PlainTextNote(std::string_view folder, std::string_view file, std::string_view textName, bool utf8);

// The first character of text written in more than one byte, when the whole
// of text is valid UTF-8 (what Notepad saves) and holds one; else false.
struct Utf8Character {
    char32_t character;
    std::string_view bytes;  // its bytes in text
};
bool LooksLikeUtf8(std::string_view text, Utf8Character& first);
