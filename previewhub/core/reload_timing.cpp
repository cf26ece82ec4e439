/*
 * Restarts the quiet period at each change: after changes at 5000 and 5600 a reload is due from
 * 6600, if the last one ended by 5600.
 */
#include "reload_timing.h"

void NoteFolderChange(ReloadTiming& timing, uint64_t now)
{
    timing.changed = true;
    timing.lastChangeAt = now;
}

bool ReloadDue(const ReloadTiming& timing, uint64_t now)
{
    if (!timing.changed || now - timing.lastChangeAt < RELOAD_QUIET_MS)
        return false;
    return !timing.reloaded || now - timing.lastReloadEndedAt >= RELOAD_QUIET_MS;
}

void NoteReloadEnded(ReloadTiming& timing, uint64_t now)
{
    timing.changed = false;
    timing.reloaded = true;
    timing.lastReloadEndedAt = now;
}
