// The system's calls the plug-in's reload needs: a notice that an entry of
// the trigger folder that the plug-in's "*.trig" listing takes changed (added,
// removed, renamed from or to, written or resized), and a clock. The Windows
// calls are ../folder_watch_win32.cpp's; the native tests script their own.
#pragma once

#include <cstdint>

struct FolderWatch {
    void* handle = nullptr;  // the system's; null when not watching
    uint32_t error = 0;      // why the last open or re-arm failed
};

// Starts watching folder; false (error set) when it cannot be watched, as
// when it is not there.
bool OpenFolderWatch(FolderWatch& watch, const wchar_t* folder);

enum class FolderNews {
    None,     // no trigger's entry changed since the last call
    Changed,  // a trigger's entry changed, or what changed is not known; the watch goes on
    Lost,     // the watch ended (error set): the folder may be gone
};

// What changed since the last call, without waiting.
FolderNews TakeFolderNews(FolderWatch& watch);

void CloseFolderWatch(FolderWatch& watch);

// A clock that only goes forward, in microseconds.
uint64_t ClockMicroseconds();
