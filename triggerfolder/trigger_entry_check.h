// What the plug-in does with one listed entry, and why: the verdict is the
// reader's own answer for the path the listing chose; only when the reader
// refuses is the entry looked at once more, to put the reason into words.
// For the operator's tools, not the plug-in (these may throw std::bad_alloc).
#pragma once

#include "trigger_file.h"
#include "trigger_folder.h"
#include "triggerfolder_platform.h"
#include "trigger_verdict.h"
#include "trigger_warnings.h"

#include <string>
#include <string_view>
#include <vector>

// ReadTriggerFile on the entry's path into file, and the verdict.
TriggerEntryCheck CheckTriggerEntry(const TriggerFolderEntry& entry, TriggerFile& file);

// A second look at an entry the reader refused, with the reader's own kind
// of open; a path that resolves to a device is not opened.
SecondLook LookAgainAtEntry(const char* path);

// Whether a path as the platform resolved it names a device: Windows
// resolves a device's name ("nul.trig", "COM1") to the device's own path
// ("\\.\NUL") whatever folder it names, while a folder given as
// "\\.\C:\..." resolves to itself, with its folders.
bool ResolvesToADevice(std::string_view fullPath);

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
