/*
 * Starts the plug-in again after the trigger folder changed. ReloadBetweenRounds turns the watch's
 * news into notes in reload.timing, and once that says a reload is due, Reload stops and starts
 * the plug-in, logs the difference from reload.known and queues the menus anew.
 * StartWatchingTriggerFolder belongs before the plug-in's first start and
 * LogTriggerFolderAfterStart behind it, which fills reload.known for the first comparison.
 */
#include "plugin_reload.h"

#include "hub_log.h"
#include "nmdc_session.h"
#include "trigger_folder.h"

#include <exception>
#include <string>
#include <vector>

namespace {

uint64_t NowMs()
{
    return ClockMicroseconds() / 1000;
}

unsigned Ms(uint64_t microseconds)
{
    // Rounds to the nearest millisecond: 1499 gives 1, 1500 gives 2.
    return static_cast<unsigned>((microseconds + 500) / 1000);
}

// Takes what the watch has seen; a watch that ended is opened again as soon
// as the folder can be watched, and what happened meanwhile counts as a
// change.
void TakeWatchNews(HubState& hub, PluginReload& reload, uint64_t now)
{
    if (reload.watch.handle == nullptr) {
        // Tried at each call while there is no watch, so a failure is not logged here.
        if (!OpenFolderWatch(reload.watch, TRIGGER_FOLDER_WIDE))
            return;
        HubLog(hub.log, "watching %s again", TRIGGER_FOLDER);
        // The next loss is a new one and may be logged again.
        reload.watchLostTold = false;
        NoteFolderChange(reload.timing, now);
        return;
    }
    switch (TakeFolderNews(reload.watch)) {
    case FolderNews::None:
        return;
    case FolderNews::Changed:
        NoteFolderChange(reload.timing, now);
        return;
    case FolderNews::Lost:
        if (!reload.watchLostTold)
            HubLog(hub.log, "stopped watching %s (error %u): it is watched again once it is there", TRIGGER_FOLDER,
                   static_cast<unsigned>(reload.watch.error));
        reload.watchLostTold = true;
        // What happened around the loss may have gone unseen, so it counts as a change as well.
        NoteFolderChange(reload.timing, now);
        return;
    }
}

void LogChanges(const HubLogSink& log, const KnownTriggers& before, const KnownTriggers& after)
{
    const std::vector<std::string> lines = FolderChangeLines(before, after);
    if (lines.empty())
        HubLog(log, "  no trigger file changed");
    for (const std::string& line : lines)
        HubLog(log, "  %s", line.c_str());
}

// UnloadPlugin, then InitPlugin with the same lookup; false when it refused.
bool StartAgain(HubState& hub, const PluginCalls& plugin)
{
    // Unloaded first, so what hub.registrations still holds afterwards is what the plug-in failed
    // to take back.
    plugin.unload();
    const Registrations& left = hub.registrations;
    if (!left.commands.empty() || !left.helpLines.empty() || !left.userCommands.empty())
        LogRegistrations(hub, "the plug-in's UnloadPlugin left registered");
    return plugin.init(plugin.lookup) != nullptr;
}

void Reload(HubState& hub, PluginReload& reload, uint32_t now)
{
    const uint64_t startedAt = ClockMicroseconds();
    HubLog(hub.log, "%s changed: reloading the plug-in", TRIGGER_FOLDER);
    // Watched anew before anything is read: the folder may have been made
    // again since the watch began, and a change from here on is seen.
    CloseFolderWatch(reload.watch);
    const bool watching = OpenFolderWatch(reload.watch, TRIGGER_FOLDER_WIDE);
    // Listed before the plug-in runs, since starting it can change what is in the folder; the
    // check's log below gets this earlier state.
    const FolderNames beforeStart = ListTriggerFolderNames(hub.log);
    const bool started = StartAgain(hub, reload.plugin);
    // The plug-in makes its folder when it is missing.
    if (!watching)
        (void)OpenFolderWatch(reload.watch, TRIGGER_FOLDER_WIDE);
    const uint64_t pluginDoneAt = ClockMicroseconds();

    FolderCheck check;
    const bool checked = CheckTriggerFolderForLog(hub.log, check);
    // When the folder could not be read, reload.known keeps its old content, and the next reload's
    // comparison covers both changes.
    KnownTriggers triggersNow = checked ? KnownTriggersOf(check.entries) : KnownTriggers();
    if (checked)
        LogChanges(hub.log, reload.known, triggersNow);
    if (started) {
        LogRegistrations(hub, "registered");
        if (checked)
            LogTriggerFolderCheck(hub.log, hub.registrations, beforeStart, check);
    } else {
        HubLog(hub.log,
               "the plug-in refused to start again (InitPlugin returned null): the hub runs without triggers; the "
               "next change in %s tries again",
               TRIGGER_FOLDER);
        LogRegistrations(hub, "left registered by the refusing plug-in");
    }
    // Kept even when the plug-in refused to start, as it tells what the folder holds and not what
    // is running. It is moved only after LogChanges and the check are done with the old and new
    // state.
    if (checked)
        reload.known = std::move(triggersNow);
    const uint64_t checkDoneAt = ClockMicroseconds();
    // now was taken before the reload, so the time spent is added: with now at 10000 and 350 ms
    // gone, the menus are queued at 10350. This runs after a refusal too, so clients do not keep
    // entries of a plug-in that is no longer running.
    const std::size_t clients = SendMenusAnew(hub, now + Ms(checkDoneAt - startedAt));
    const uint64_t endedAt = ClockMicroseconds();
    HubLog(hub.log, "reloaded in %u ms (the plug-in %u ms, check %u ms); menu entries sent anew to %u client(s)",
           Ms(endedAt - startedAt), Ms(pluginDoneAt - startedAt), Ms(checkDoneAt - pluginDoneAt),
           static_cast<unsigned>(clients));
}

}  // namespace

void LogRegistrations(const HubState& hub, const char* when)
{
    const Registrations& registered = hub.registrations;
    HubLog(hub.log, "%s: %u command(s), %u help line(s), %u menu entr%s", when,
           static_cast<unsigned>(registered.commands.size()), static_cast<unsigned>(registered.helpLines.size()),
           static_cast<unsigned>(registered.userCommands.size()), registered.userCommands.size() == 1 ? "y" : "ies");
}

void StartWatchingTriggerFolder(PluginReload& reload)
{
    // Missing until the plug-in makes it, it is watched once it is there.
    (void)OpenFolderWatch(reload.watch, TRIGGER_FOLDER_WIDE);
}

void LogTriggerFolderAfterStart(HubState& hub, PluginReload& reload, const FolderNames& beforeStart)
{
    // A watch opened before the plug-in's start is kept; only a missing one is tried again, now
    // that the plug-in may have made the folder.
    if (reload.watch.handle == nullptr && !OpenFolderWatch(reload.watch, TRIGGER_FOLDER_WIDE))
        HubLog(hub.log, "cannot watch %s (error %u): a change there is taken at the hub's next start", TRIGGER_FOLDER,
               static_cast<unsigned>(reload.watch.error));
    else
        HubLog(hub.log, "watching %s: a change there reloads the plug-in", TRIGGER_FOLDER);
    // With the failure just logged, a loss is not told a second time.
    reload.watchLostTold = reload.watch.handle == nullptr;
    FolderCheck check;
    if (!CheckTriggerFolderForLog(hub.log, check))
        return;
    // Failing here costs only the comparison at the next reload; the findings below are still
    // logged.
    try {
        reload.known = KnownTriggersOf(check.entries);
    } catch (const std::exception& e) {
        HubLog(hub.log, "  could not keep what the trigger folder holds: %s", e.what());
    }
    LogTriggerFolderCheck(hub.log, hub.registrations, beforeStart, check);
}

void ReloadBetweenRounds(HubState& hub, PluginReload& reload, uint32_t now)
{
    // Out of memory here, the hub goes on serving, and the next change tries
    // again.
    bool reloading = false;
    try {
        const uint64_t at = NowMs();
        TakeWatchNews(hub, reload, at);
        if (!ReloadDue(reload.timing, at))
            return;
        // Set before Reload, so one that ends by an exception is noted as ended like any other.
        reloading = true;
        Reload(hub, reload, now);
    } catch (const std::exception& e) {
        HubLog(hub.log, "the reload stopped by an error: %s", e.what());
    }
    // The clock is read again because the reload itself took time. The timing goes by this clock
    // throughout, not by the rounds' now.
    if (reloading)
        NoteReloadEnded(reload.timing, NowMs());
}

void StopWatchingTriggerFolder(PluginReload& reload)
{
    CloseFolderWatch(reload.watch);
}
