// A trigger file held in memory, read through the reader's byte source as
// the platform's file would be: every read gives what is asked for up to
// the end, and the read numbered failingRead (from 0; none when negative)
// fails.
#pragma once

#include "trigger_reading.h"

#include <map>
#include <string>
#include <string_view>

struct MemoryFile {
    std::string_view bytes;
    int failingRead = -1;
    std::size_t offset = 0;
    int reads = 0;
};

TriggerByteSource MemoryFileSource(MemoryFile& file);

// The files the platform's stand-ins find by path in the native builds
// (trigger_file_platform_stand_in.cpp, the listing's and trigtool's), in
// place of the disk; a path that is not here cannot be opened.
std::map<std::string, std::string, std::less<>>& MemoryFolder();
