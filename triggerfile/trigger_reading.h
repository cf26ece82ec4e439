// The reading of a trigger from its bytes, whatever holds them: the file
// ReadTriggerFile opened, or memory in the native tests.
#pragma once

#include "trigger_file.h"

#include <cstdint>

// Where ReadTrigger takes a trigger's bytes from, in order from the start.
struct TriggerByteSource {
    unsigned long long size;  // of the whole file, head included
    // Up to size bytes into buffer; false when the read fails, got 0 at the end.
    bool (*read)(void* context, char* buffer, uint32_t size, uint32_t& got);
    void* context;
};

// ReadTriggerFile's steps after the open: false for an empty source, one
// shorter than its head or a body whose text cannot be held in memory.
bool ReadTrigger(const TriggerByteSource& source, TriggerFile& out);
