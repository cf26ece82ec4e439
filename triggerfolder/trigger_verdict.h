// What the plug-in does with one listed entry, and the reason for a skipped
// one in plain words. Needs no Windows: the facts come in plain fields.
#pragma once

#include "trigger_entry_naming.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    uint32_t error;              // the platform's error code when it could not be opened
    uint64_t size;               // as seen when it was looked at again
    bool plainText = false;      // ShorterThanHead: its bytes are a text, not a trigger's head
    bool plainTextUtf8 = false;  // that text is UTF-8 without a mark, as Notepad saves it
};

// "300 characters once resolved, at most 259": a path too long for the
// 8-bit interface, as the reasons and trigtool's write tell it.
std::string PathLengthText(std::size_t length);

// "it is 21 bytes, shorter than the 768-byte head of a trigger file"
std::string ShorterThanHeadText(uint64_t size);

// The reason a skipped entry is skipped ("it is empty"), ending with what
// to do; empty for one that loads.
std::string SkipReasonText(const EntryNaming& naming, const TriggerEntryCheck& check);
