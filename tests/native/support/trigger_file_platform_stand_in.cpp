// The calls of trigger_file_platform.h over the files in memory: a file is
// its bytes in MemoryFolder() under its 8-bit path, a file renamed into a
// folder is listed there (triggerfolder_platform_stand_in.h), and every call succeeds. One
// byte is one UTF-16 unit of a path.
#include "memory_file.h"
#include "triggerfolder_platform_stand_in.h"
#include "trigger_file_platform.h"

#include <cstdio>
#include <string>

void* OpenTriggerFile(const char* path, unsigned long long& size)
{
    auto found = MemoryFolder().find(std::string_view(path));
    if (found == MemoryFolder().end())
        return nullptr;
    size = found->second.size();
    return new MemoryFile{found->second};
}

bool ReadTriggerFileBytes(void* file, char* buffer, uint32_t size, uint32_t& got)
{
    MemoryFile& open = *static_cast<MemoryFile*>(file);
    return MemoryFileSource(open).read(&open, buffer, size, got);
}

void CloseTriggerFile(void* file)
{
    delete static_cast<MemoryFile*>(file);
}

std::size_t PathTextUnits(std::string_view eightBit)
{
    return eightBit.size();
}

WriteTarget LookAtWriteTarget(const char* path)
{
    WriteTarget target;
    if (MemoryFolder().count(std::string_view(path)) != 0)
        target.kind = WriteTargetKind::DiskFile;
    return target;
}

namespace {

bool MakeTemporary(void*, const char* folder, char (&temporary)[TEMPORARY_PATH_SIZE])
{
    static int made = 0;
    std::snprintf(temporary, sizeof temporary, "%s\\trg%d.tmp", folder, ++made);
    MemoryFolder()[temporary].clear();
    return true;
}

void* Open(void*, const char* path)
{
    return &MemoryFolder()[path];
}

bool Write(void*, void* file, const void* data, uint32_t size)
{
    static_cast<std::string*>(file)->append(static_cast<const char*>(data), size);
    return true;
}

bool Done(void*, void*)
{
    return true;
}

bool SetAttributes(void*, const char*, uint32_t)
{
    return true;
}

// The file takes its place and is listed in its folder, as a listing of
// the disk would show it.
bool Rename(void*, const char* from, const char* to)
{
    std::string bytes = std::move(MemoryFolder()[from]);
    MemoryFolder().erase(from);
    MemoryFolder()[to] = std::move(bytes);
    std::string_view whole(to);
    std::size_t cut = whole.find_last_of("\\/:");
    std::size_t nameAt = cut == std::string_view::npos ? 0 : cut + 1;
    std::wstring folder, name;
    for (char byte : whole.substr(0, nameAt))
        folder += static_cast<wchar_t>(static_cast<unsigned char>(byte));
    for (char byte : whole.substr(nameAt))
        name += static_cast<wchar_t>(static_cast<unsigned char>(byte));
    MemoryListing& listing = MemoryListings()[folder];
    for (const MemoryEntry& entry : listing.entries)
        if (entry.name == name)
            return true;
    listing.entries.emplace_back(name);
    return true;
}

void Remove(void*, const char* path)
{
    MemoryFolder().erase(path);
}

}  // namespace

const TriggerWriteCalls PLATFORM_TRIGGER_WRITE_CALLS{nullptr, MakeTemporary, Open,   Write, Done,
                                                     Done,    SetAttributes, Rename, Remove};
