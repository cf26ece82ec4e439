#include "folder_notices.h"
#include "folder_watch.h"

#include <windows.h>

#include <new>
#include <string>

namespace {

constexpr DWORD WATCHED = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE |
                          FILE_NOTIFY_CHANGE_LAST_WRITE;

// What the system fills in while the hub serves: the folder's handle, the
// pending read of its changes and the records it writes.
struct WatchState {
    HANDLE folder = INVALID_HANDLE_VALUE;
    OVERLAPPED pending{};
    DWORD notices[16384];  // 64 KiB, DWORD-aligned as the records must be
    std::wstring path;
    DWORD lookedAt = 0;  // when the folder was last seen to be there
};

// How often a watch with no news looks whether its folder is still there:
// a removed folder's watch may say nothing (Wine's does not).
constexpr DWORD LOOK_EVERY_MS = 1000;

bool StillThere(WatchState& state)
{
    const DWORD now = GetTickCount();
    if (now - state.lookedAt < LOOK_EVERY_MS)
        return true;
    state.lookedAt = now;
    const DWORD attributes = GetFileAttributesW(state.path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Asks for the next changes; the system keeps those that come meanwhile.
bool Arm(WatchState& state)
{
    state.pending = OVERLAPPED{};
    return ReadDirectoryChangesW(state.folder, state.notices, sizeof state.notices, FALSE, WATCHED, nullptr,
                                 &state.pending, nullptr) != 0;
}

}  // namespace

bool OpenFolderWatch(FolderWatch& watch, const wchar_t* folder)
{
    WatchState* state = new (std::nothrow) WatchState;
    if (state == nullptr) {
        watch.error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    try {
        state->path = folder;
    } catch (const std::bad_alloc&) {
        delete state;
        watch.error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    state->lookedAt = GetTickCount();
    state->folder = CreateFileW(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (state->folder == INVALID_HANDLE_VALUE || !Arm(*state)) {
        watch.error = GetLastError();
        if (state->folder != INVALID_HANDLE_VALUE)
            CloseHandle(state->folder);
        delete state;
        return false;
    }
    watch.handle = state;
    watch.error = 0;
    return true;
}

FolderNews TakeFolderNews(FolderWatch& watch)
{
    if (watch.handle == nullptr)
        return FolderNews::Lost;
    WatchState& state = *static_cast<WatchState*>(watch.handle);
    DWORD bytes = 0;
    if (!GetOverlappedResult(state.folder, &state.pending, &bytes, FALSE)) {
        const DWORD error = GetLastError();
        if (error == ERROR_IO_INCOMPLETE) {
            if (StillThere(state))
                return FolderNews::None;
            watch.error = ERROR_PATH_NOT_FOUND;
            CloseFolderWatch(watch);
            return FolderNews::Lost;
        }
        // More changes than the records hold: what they were is not known.
        if (error == ERROR_NOTIFY_ENUM_DIR && Arm(state))
            return FolderNews::Changed;
        watch.error = error;
        CloseFolderWatch(watch);
        return FolderNews::Lost;
    }
    // No bytes: the records overflowed, so not known either.
    const bool trigger = NoticesNameATrigger(reinterpret_cast<const unsigned char*>(state.notices), bytes);
    if (!Arm(state)) {
        watch.error = GetLastError();
        CloseFolderWatch(watch);
        return FolderNews::Lost;
    }
    return trigger ? FolderNews::Changed : FolderNews::None;
}

void CloseFolderWatch(FolderWatch& watch)
{
    if (watch.handle == nullptr)
        return;
    WatchState* state = static_cast<WatchState*>(watch.handle);
    // The pending read must end before its records' memory is freed.
    CancelIo(state->folder);
    DWORD bytes = 0;
    GetOverlappedResult(state->folder, &state->pending, &bytes, TRUE);
    CloseHandle(state->folder);
    delete state;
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
