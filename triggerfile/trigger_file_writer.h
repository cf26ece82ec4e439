// The writer's inner steps, for the tests that make a write fail part-way.
#pragma once

#include "trigger_file.h"

#include <windows.h>

// One WriteFile-like step: true only when all size bytes were written.
using WriteBytesFunction = bool (*)(HANDLE file, const void* data, DWORD size);

// WriteTriggerFile with its byte writer supplied by the caller.
WriteTriggerResult WriteTriggerFileUsing(WriteBytesFunction writeBytes, const char* path,
                                         const TriggerHeader& header, std::string_view body);
