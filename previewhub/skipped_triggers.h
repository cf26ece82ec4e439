// After the plug-in's start: each trigger file of its folder that it did
// not register, with the reason trigtool's check gives for it.
#pragma once

#include "registrations.h"

void LogTriggerFilesNotRegistered(const Registrations& registrations);
