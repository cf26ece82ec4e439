#include "trigger_file.h"

#include "win32_handles.h"

namespace {

bool ReadFromFile(void* context, char* buffer, uint32_t size, uint32_t& got)
{
    DWORD read = 0;
    bool ok = ReadFile(static_cast<HANDLE>(context), buffer, size, &read, nullptr) != 0;
    got = read;
    return ok;
}

}  // namespace

bool ReadTriggerFile(const char* path, TriggerFile& out)
{
    UniqueHandle file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false;

    DWORD sizeHigh = 0;
    DWORD sizeLow = GetFileSize(file.Get(), &sizeHigh);
    if (sizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return false;
    unsigned long long size = (static_cast<unsigned long long>(sizeHigh) << 32) | sizeLow;
    return ReadTrigger(TriggerByteSource{size, ReadFromFile, file.Get()}, out);
}
