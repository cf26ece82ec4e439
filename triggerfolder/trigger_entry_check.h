// What the plug-in does with one listed entry, and why: the verdict is the
// reader's own answer for the path the listing chose; only when the reader
// refuses is the entry looked at once more, to put the reason into words.
// For the operator's tools, not the plug-in (these may throw std::bad_alloc).
#pragma once

#include "ansi_text.h"
#include "trigger_file.h"
#include "trigger_folder.h"

#include <string>
#include <string_view>
#include <vector>

enum class TriggerVerdict {
    Loads,        // read whole: the plug-in offers it to the host
    NameUnspelt,  // no 8-bit name opens it
    PathTooLong,  // the path is too long to open, and no short name helps
    IsFolder,
    DeviceName,  // the name opens a device (NUL, CON, COM1 with any extension on older Windows), not the file
    HeldOpen,    // another handle holds it without sharing reading
    AccessDenied,
    Gone,        // it was not there any more when it was opened
    CannotOpen,  // any other failure to open
    Empty,
    ShorterThanHead,  // 1 to 767 bytes
    CannotReadWhole,  // opened, with a whole head, but not read to its end or not held in memory
};

struct TriggerEntryCheck {
    TriggerVerdict verdict;
    DWORD error;              // the platform's error code when it could not be opened
    unsigned long long size;  // as seen when it was looked at again
};

// ReadTriggerFile on the entry's path into file, and the verdict.
TriggerEntryCheck CheckTriggerEntry(const TriggerFolderEntry& entry, TriggerFile& file);

// The reason a skipped entry is skipped, in plain words ("it is empty").
std::string SkipReasonText(const TriggerFolderEntry& entry, const TriggerEntryCheck& check);

enum class TriggerWarning {
    OpenedByShortName,  // loads only where short names exist
    EmptyWord,
    BlankInWord,     // a space, TAB, line break or other control character
    BangInWord,      // users must type "!!word"
    ReservedInWord,  // "|" or "$"
    EightBitInWord,
    FieldWithoutEnd,  // 256 bytes without a NUL: the last is dropped
    EmptyDescription,
    BrokenDescription,  // "|" or a control character in the help line
    EmptyText,
    PipeInText,
    EightBitInText,
    DuplicateWord,  // a trigger earlier in the plug-in's order has the same word
};

struct TriggerWarningNote {
    TriggerWarning kind;
    std::string text;
};

// What an operator should know about a trigger that loads, in a fixed
// order; DuplicateWord is left to DuplicateWordNote, which needs the others.
std::vector<TriggerWarningNote> TriggerWarnings(const TriggerFolderEntry& entry, const TriggerFile& file);
TriggerWarningNote DuplicateWordNote(std::string_view word, std::string_view firstFile);
