// The hub's log on its console: each line with the time, written at once so
// that a program reading the hub's output sees each line as it happens.
#pragma once

#include "hub_log.h"

// What each byte is in the system's ANSI code page, the one the hub's texts
// are in: a console shows the text converted from it.
LogBytes AnsiCodePageLogBytes();

// The sink that writes to standard output, for the hub and for the shell's
// code that runs before it or beside it.
const HubLogSink& ConsoleLog();
