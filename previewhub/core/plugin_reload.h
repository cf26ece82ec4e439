// Taking triggers as they change: while the hub runs it watches the trigger
// folder, and about a second after the last change there it unloads the
// plug-in and starts it again, between two rounds, as a host that reloads a
// plug-in does. The log tells what changed by file and command word, then
// check's findings, then how long it took; every logged-in client gets its
// menu anew. Plain code over the watch and clock of folder_watch.h.
#pragma once

#include "folder_changes.h"
#include "folder_check_log.h"
#include "folder_watch.h"
#include "host_interface.h"
#include "hub_state.h"
#include "reload_timing.h"

#include <cstdint>

struct PluginCalls {
    InitPluginFunction init = nullptr;
    UnloadPluginFunction unload = nullptr;
    HostLookup lookup = nullptr;
};

struct PluginReload {
    PluginCalls plugin;
    FolderWatch watch;
    bool watchLostTold = false;  // the loss of the watch is logged once
    ReloadTiming timing;
    KnownTriggers known;  // the folder as check read it after the last start
};

// "registered: 3 command(s), 3 help line(s), 2 menu entries", after when.
void LogRegistrations(const HubState& hub, const char* when);

// Before the plug-in's first start: from now on a change in the folder is
// seen.
void StartWatchingTriggerFolder(PluginReload& reload);

// After the plug-in's first start: whether the folder is watched, check's
// findings, and what check read kept to tell the next reload what changed.
void LogTriggerFolderAfterStart(HubState& hub, PluginReload& reload, const FolderNames& beforeStart);

// Between two rounds: takes the watch's news and, when a reload is due,
// reloads the plug-in. now is the time the rounds go by (milliseconds).
void ReloadBetweenRounds(HubState& hub, PluginReload& reload, uint32_t now);

void StopWatchingTriggerFolder(PluginReload& reload);
