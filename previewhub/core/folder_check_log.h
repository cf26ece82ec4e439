// After the plug-in's start: what trigtool's check tells of the trigger
// folder the plug-in reads, in check's words. Each trigger file it did not
// register, with the reason check gives; then check's warnings (names and
// sub-folders the plug-in does not read, triggers beside the hub...) and
// notes.
#pragma once

#include "hub_log.h"
#include "registrations.h"

#include <set>
#include <string>

// The names of the folder's entries (as the check shows them), taken just
// before the plug-in starts: a file not among them appeared after, and the
// plug-in may never have seen it.
using FolderNames = std::set<std::string>;
FolderNames ListTriggerFolderNames(const HubLogSink& log);

void LogTriggerFolderCheck(const HubLogSink& log, const Registrations& registrations, const FolderNames& beforeStart);
