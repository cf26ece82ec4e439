#include "folder_watch.h"

#include <windows.h>

namespace {

constexpr DWORD WATCHED = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                          FILE_NOTIFY_CHANGE_LAST_WRITE;

}  // namespace

bool OpenFolderWatch(FolderWatch& watch, const wchar_t* folder)
{
    HANDLE handle = FindFirstChangeNotificationW(folder, FALSE, WATCHED);
    if (handle == INVALID_HANDLE_VALUE) {
        watch.error = GetLastError();
        return false;
    }
    watch.handle = handle;
    watch.error = 0;
    return true;
}

FolderNews TakeFolderNews(FolderWatch& watch)
{
    if (watch.handle == nullptr)
        return FolderNews::Lost;
    const DWORD waited = WaitForSingleObject(watch.handle, 0);
    if (waited == WAIT_TIMEOUT)
        return FolderNews::None;
    // Signalled: re-armed for the next change before anything reads the
    // folder, so that no change after this one goes unseen.
    if (waited == WAIT_OBJECT_0 && FindNextChangeNotification(watch.handle))
        return FolderNews::Changed;
    watch.error = GetLastError();
    CloseFolderWatch(watch);
    return FolderNews::Lost;
}

void CloseFolderWatch(FolderWatch& watch)
{
    if (watch.handle != nullptr)
        FindCloseChangeNotification(watch.handle);
    watch.handle = nullptr;
}

uint64_t ClockMicroseconds()
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return static_cast<uint64_t>(count.QuadPart / frequency.QuadPart * 1000000 +
                                 count.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
}
