/*
 * Serves a MemoryFile's bytes through a callback that advances its offset, so the MemoryFile must
 * outlive its source and is read once through.
 */
#include "memory_file.h"

#include <algorithm>
#include <cstring>

namespace {

bool ReadMemory(void* context, char* buffer, uint32_t size, uint32_t& got)
{
    MemoryFile& file = *static_cast<MemoryFile*>(context);
    got = 0;
    // The number moves on even for the failing read, which leaves the offset alone.
    if (file.reads++ == file.failingRead)
        return false;
    std::size_t count = std::min<std::size_t>(size, file.bytes.size() - file.offset);
    std::memcpy(buffer, file.bytes.data() + file.offset, count);
    file.offset += count;
    got = static_cast<uint32_t>(count);
    return true;
}

}  // namespace

TriggerByteSource MemoryFileSource(MemoryFile& file)
{
    return TriggerByteSource{file.bytes.size(), ReadMemory, &file};
}

std::map<std::string, std::string, std::less<>>& MemoryFolder()
{
    static std::map<std::string, std::string, std::less<>> folder;
    return folder;
}
