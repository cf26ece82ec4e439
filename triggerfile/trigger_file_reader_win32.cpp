// The reading calls of trigger_file_platform.h, on Windows.
#include "trigger_file_platform.h"

#include <windows.h>

void* OpenTriggerFile(const char* path, unsigned long long& size)
{
    // Share mode 0: the open fails while another handle is reading or writing the file, and holds
    // others off until CloseTriggerFile.
    HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD sizeHigh = 0;
    DWORD sizeLow = GetFileSize(file, &sizeHigh);
    // 0xFFFFFFFF is also the true low half for a file of 4 GiB minus one byte, so the last error
    // decides.
    if (sizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
        CloseHandle(file);
        return nullptr;
    }
    // Widened before the shift: high 1 and low 5 give 4294967301.
    size = (static_cast<unsigned long long>(sizeHigh) << 32) | sizeLow;
    return file;
}

bool ReadTriggerFileBytes(void* file, char* buffer, uint32_t size, uint32_t& got)
{
    DWORD read = 0;
    bool ok = ReadFile(static_cast<HANDLE>(file), buffer, size, &read, nullptr) != 0;
    got = read;
    return ok;
}

void CloseTriggerFile(void* file)
{
    CloseHandle(static_cast<HANDLE>(file));
}
