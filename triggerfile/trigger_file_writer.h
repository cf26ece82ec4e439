// The writer's inner steps, for the tests that make a write fail part-way.
#pragma once

#include "trigger_file.h"

#include <windows.h>

// One WriteFile-like step: true only when all size bytes were written.
using WriteBytesFunction = bool (*)(HANDLE file, const void* data, DWORD size);
// The step that brings every byte written so far onto the disk.
using FlushFunction = bool (*)(HANDLE file);

// The real steps.
bool WriteAllBytes(HANDLE file, const void* data, DWORD size);
bool FlushToDisk(HANDLE file);

struct TriggerWriteSteps {
    WriteBytesFunction writeBytes = WriteAllBytes;
    FlushFunction flush = FlushToDisk;
};

// WriteTriggerFile with its steps supplied by the caller.
WriteTriggerResult WriteTriggerFileUsing(const TriggerWriteSteps& steps, const char* path, const TriggerHeader& header,
                                         std::string_view body);
