// The file system's calls that reading and writing a trigger file make, and
// nothing else: Windows' in trigger_file_reader_win32.cpp and
// trigger_file_writer_win32.cpp, files in memory in the native tests. They
// decide nothing; what a read or a write does is the plain code's
// (trigger_file_reader.cpp, trigger_file_writer.cpp).
#pragma once

#include "trigger_write_plan.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The file at path opened for reading, without sharing, only if it exists,
// and its size; null when it cannot be opened or its size cannot be had.
void* OpenTriggerFile(const char* path, unsigned long long& size);
// Up to size bytes of the open file into buffer (TriggerByteSource's read).
bool ReadTriggerFileBytes(void* file, char* buffer, uint32_t size, uint32_t& got);
void CloseTriggerFile(void* file);

// The UTF-16 units of 8-bit text in the code page paths are given in.
std::size_t PathTextUnits(std::string_view eightBit);
// What path opens now, looked at without disturbing it.
WriteTarget LookAtWriteTarget(const char* path);
// The calls a planned write makes through (trigger_write_plan.h).
extern const TriggerWriteCalls PLATFORM_TRIGGER_WRITE_CALLS;
