// The second look at an entry the reader refused, with the reader's own kind
// of open: what the verdict's table (trigger_entry_check.cpp) is given.
#include "triggerfolder_platform.h"

#include "trigger_file.h"
#include "win32_handles.h"

static_assert(OPEN_FILE_NOT_FOUND == ERROR_FILE_NOT_FOUND && OPEN_PATH_NOT_FOUND == ERROR_PATH_NOT_FOUND &&
              OPEN_ACCESS_DENIED == ERROR_ACCESS_DENIED && OPEN_SHARING_VIOLATION == ERROR_SHARING_VIOLATION &&
              OPEN_LOCK_VIOLATION == ERROR_LOCK_VIOLATION && OPEN_NAME_TOO_LONG == ERROR_FILENAME_EXCED_RANGE);

std::size_t ResolveEightBitPath(const char* path, char* full, std::size_t size)
{
    DWORD room = size > MAX_PATH ? MAX_PATH : static_cast<DWORD>(size);
    DWORD length = GetFullPathNameA(path, room, full, nullptr);
    return length > 0 && length < room ? length : 0;
}

void OpenEntryAgain(const char* path, SecondLook& look)
{
    UniqueHandle file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        look.error = GetLastError();
        return;
    }
    look.opened = true;
    LARGE_INTEGER size;
    look.sizeKnown = GetFileSizeEx(file.Get(), &size) != 0;
    look.size = look.sizeKnown ? static_cast<unsigned long long>(size.QuadPart) : 0;
    char head[TRIGGER_HEADER_SIZE];
    DWORD got = 0;
    if (ReadFile(file.Get(), head, sizeof head, &got, nullptr))
        look.head.assign(head, got);
}
