// After the plug-in's start: what trigtool's check tells of the trigger
// folder the plug-in reads, in check's words. Each trigger file it did not
// register, with the reason check gives; then check's warnings (names and
// sub-folders the plug-in does not read, triggers beside the hub...) and
// notes.
#pragma once

#include "hub_log.h"
#include "registrations.h"
#include "trigger_folder_check.h"

#include <set>
#include <string>

// The names of the folder's entries (as the check shows them), taken just
// before the plug-in starts: a file not among them appeared after, and the
// plug-in may never have seen it.
using FolderNames = std::set<std::string>;
FolderNames ListTriggerFolderNames(const HubLogSink& log);

// Check's reading of the trigger folder; false after logging why it could
// not be had.
bool CheckTriggerFolderForLog(const HubLogSink& log, FolderCheck& check);

// Logs what check found (and adds to it the entries "*.trig" leaves out and
// the triggers beside the hub, which it tells too).
void LogTriggerFolderCheck(const HubLogSink& log, const Registrations& registrations, const FolderNames& beforeStart,
                           FolderCheck& check);
// Both: the folder checked, then what check found logged.
void LogTriggerFolderCheck(const HubLogSink& log, const Registrations& registrations, const FolderNames& beforeStart);
