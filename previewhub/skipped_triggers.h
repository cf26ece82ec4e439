// After the plug-in's start: each trigger file of its folder that it did
// not register, with the reason trigtool's check gives for it.
#pragma once

#include "registrations.h"

#include <set>
#include <string>

// The names of the folder's entries (as the check shows them), taken just
// before the plug-in starts: a file not among them appeared after, and the
// plug-in may never have seen it.
using FolderNames = std::set<std::string>;
FolderNames ListTriggerFolderNames();

void LogTriggerFilesNotRegistered(const Registrations& registrations, const FolderNames& beforeStart);
