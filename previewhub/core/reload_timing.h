// When the hub reloads the plug-in for a changed trigger folder. A save is
// often several changes (a temporary file, a rename, the old one removed)
// and a copy of many files is thousands: the reload waits for a second with
// no change, so that it reads the folder once it is whole. That also keeps
// reloads at least a second of serving apart, however long one takes, and
// one reload is all the loop ever waits for.
#pragma once

#include <cstdint>

inline constexpr uint64_t RELOAD_QUIET_MS = 1000;

struct ReloadTiming {
    bool changed = false;       // a change not yet reloaded
    uint64_t lastChangeAt = 0;  // when the latest of them was seen
    uint64_t lastReloadEndedAt = 0;
    bool reloaded = false;  // lastReloadEndedAt holds a time
};

// A change was seen at now (the clock only goes forward).
void NoteFolderChange(ReloadTiming& timing, uint64_t now);

// Whether to reload at now: a change waits, none came for RELOAD_QUIET_MS,
// and the last reload ended at least as long ago.
bool ReloadDue(const ReloadTiming& timing, uint64_t now);

// The reload that was due ended at now: what changed before it is taken.
void NoteReloadEnded(ReloadTiming& timing, uint64_t now);
