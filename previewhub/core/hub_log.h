// The hub's console log: one line per event, with the time, written at
// once so a program reading the hub's output sees each line as it happens.
// Control bytes in the line are written escaped (log_text.h).
#pragma once

__attribute__((format(printf, 1, 2))) void HubLog(const char* format, ...);
