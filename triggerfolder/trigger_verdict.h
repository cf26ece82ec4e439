// What the plug-in does with one listed entry, and the reason for a skipped
// one in plain words. Needs no Windows: the facts come in plain fields.
#pragma once

#include "trigger_entry_naming.h"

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
    uint32_t error;  // the platform's error code when it could not be opened
    uint64_t size;   // as seen when it was looked at again
};

// The reason a skipped entry is skipped ("it is empty"); empty for one that
// loads.
std::string SkipReasonText(const EntryNaming& naming, const TriggerEntryCheck& check);
