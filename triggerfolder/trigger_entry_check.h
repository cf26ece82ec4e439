// What the plug-in does with one listed entry, and why: the verdict is the
// reader's own answer for the path the listing chose; only when the reader
// refuses is the entry looked at once more, to put the reason into words.
// For the operator's tools, not the plug-in (these may throw std::bad_alloc).
#pragma once

#include "ansi_text.h"
#include "trigger_file.h"
#include "trigger_folder.h"
#include "trigger_verdict.h"
#include "trigger_warnings.h"

#include <string>
#include <string_view>
#include <vector>

// ReadTriggerFile on the entry's path into file, and the verdict.
TriggerEntryCheck CheckTriggerEntry(const TriggerFolderEntry& entry, TriggerFile& file);

// What a second look at an entry the reader refused found, with the
// reader's own kind of open (trigger_entry_look_win32.cpp; natively the folder in
// memory).
struct SecondLook {
    bool namesADevice = false;  // the path resolves to a device ("\\.\NUL")
    bool opened = false;
    uint32_t error = 0;  // the platform's error code when it did not open
    bool sizeKnown = false;
    unsigned long long size = 0;  // as seen now, when opened
    std::string head;             // its first bytes, up to a head's size, when opened
};
SecondLook LookAgainAtEntry(const char* path);

// Whether a path as the platform resolved it names a device: Windows
// resolves a device's name ("nul.trig", "COM1") to the device's own path
// ("\\.\NUL") whatever folder it names, while a folder given as
// "\\.\C:\..." resolves to itself, with its folders.
bool ResolvesToADevice(std::string_view fullPath);

// The platform's error codes that name why an open failed.
inline constexpr uint32_t OPEN_FILE_NOT_FOUND = 2;      // ERROR_FILE_NOT_FOUND
inline constexpr uint32_t OPEN_PATH_NOT_FOUND = 3;      // ERROR_PATH_NOT_FOUND
inline constexpr uint32_t OPEN_ACCESS_DENIED = 5;       // ERROR_ACCESS_DENIED
inline constexpr uint32_t OPEN_SHARING_VIOLATION = 32;  // ERROR_SHARING_VIOLATION
inline constexpr uint32_t OPEN_LOCK_VIOLATION = 33;     // ERROR_LOCK_VIOLATION
inline constexpr uint32_t OPEN_NAME_TOO_LONG = 206;     // ERROR_FILENAME_EXCED_RANGE

// The verdict for an entry the reader refused, from what the second look
// found: the error-to-verdict table, then the size's.
TriggerEntryCheck VerdictAfterRefusal(const TriggerFolderEntry& entry, const SecondLook& look);

// The entry's naming in plain fields; its short name is shown into
// shortName, which must outlive the result.
EntryNaming NamingOf(const TriggerFolderEntry& entry, std::string& shortName);

// The system's ANSI code page, the one the hub reads triggers in.
HubCodePage SystemCodePage();

// SkipReasonText and TriggerWarnings for a listed entry, in the system's
// code page.
std::string SkipReasonText(const TriggerFolderEntry& entry, const TriggerEntryCheck& check);
std::vector<TriggerWarningNote> TriggerWarnings(const TriggerFolderEntry& entry, const TriggerFile& file);
