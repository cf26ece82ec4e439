// The hub's log: one line per event. The hub makes each line (formatted,
// every byte its reader's code page would not show written as \xNN:
// log_text.h) and hands it to the log's sink, which the shell points at
// its console and a test at what it looks at.
#pragma once

#include "log_text.h"

#include <string_view>

struct HubLogSink {
    // Takes one line, escaped, without a line break; null drops the line.
    void (*write)(void* context, std::string_view line) = nullptr;
    void* context = nullptr;
    // What each byte is in the code page the log is read in.
    LogBytes bytes = LatinOneLogBytes();
};

__attribute__((format(printf, 2, 3))) void HubLog(const HubLogSink& log, const char* format, ...);
