// The preview hub: a small NMDC hub that loads the plug-in as a hub
// host would, to try triggers with real DC clients.
#include "connection_loop.h"
#include "console_log.h"
#include "common_platform.h"
#include "console_wait.h"
#include "folder_check_log.h"
#include "host_functions.h"
#include "hub_options.h"
#include "hub_state.h"
#include "menu_entry_line.h"
#include "plugin_loader.h"
#include "plugin_reload.h"
#include "socket_owner.h"
#include "start_up_failures.h"
#include "stop_request.h"

#include <cstring>
#include <exception>

namespace {

// Set once the hub listens and reads its console: from then on the console
// input is the stop watch's (stop_request.h), and a failure needs no wait.
bool consoleWatched = false;

void LogEachRegistration(const HubState& hub)
{
    for (const auto& [id, command] : hub.registrations.commands)
        HubLog(hub.log, "  command !%s (id %d)", command.word.c_str(), id);
    for (const auto& [id, entry] : hub.registrations.userCommands)
        HubLog(hub.log, "  %s", MenuEntryLine(entry.text).c_str());
}

void ReloadWhenDue(HubState& hub, void* reload, uint32_t now)
{
    ReloadBetweenRounds(hub, *static_cast<PluginReload*>(reload), now);
}

// Listens and serves until a stop is requested; 1 when it cannot listen.
int Serve(HubState& hub, PluginReload& reload)
{
    const HubOptions& options = hub.options;
    uint16_t port = 0;
    SOCKET listener = OpenListener(hub.log, options.address, options.port, port);
    if (listener == INVALID_SOCKET)
        return 1;
    SocketOwner closer(listener);
    WatchForStopRequest();
    consoleWatched = true;
    HubLog(hub.log, "listening on dchub://%s:%u", options.address.c_str(), port);
    ServeClients(hub, listener, BetweenRounds{ReloadWhenDue, &reload});
    HubLog(hub.log, "stopping");
    CloseAllClients(hub);
    return 0;
}

int RunHub(const HubOptions& options)
{
    // The state the plug-in's calls reach, for as long as it is loaded; the
    // hub's code is handed it.
    HubState hub;
    ServeHostFunctions(hub);
    hub.options = options;
    hub.log = ConsoleLog();
    HubLog(hub.log, "preview hub starting (bot %s)", hub.options.botNick.c_str());

    WSADATA winsock;
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0) {
        HubLog(hub.log, "could not start Winsock");
        return 1;
    }

    Plugin plugin;
    if (!LoadPlugin(options.pluginPath, plugin)) {
        WSACleanup();
        return 1;
    }
    HubLog(hub.log, "host lookup offers %d of %d functions", CountOfferedHostFunctions(), HOST_FUNCTION_COUNT);
    PluginReload reload;
    reload.plugin = {plugin.initPlugin, plugin.unloadPlugin, &LookUpHostFunction};
    StartWatchingTriggerFolder(reload);
    const FolderNames beforeStart = ListTriggerFolderNames(hub.log);
    const char* name = plugin.initPlugin(&LookUpHostFunction);
    if (name == nullptr) {
        HubLog(hub.log, "%s", PluginRefusal(plugin.fullPath, hub.options.withheldFunctions).c_str());
        LogRegistrations(hub, "left registered by the refusing plug-in");
        StopWatchingTriggerFolder(reload);
        WSACleanup();
        return 1;
    }
    HubLog(hub.log, "plug-in %s: \"%s\"", plugin.fullPath.c_str(), name);
    LogRegistrations(hub, "registered");
    LogEachRegistration(hub);

    // Whatever ends the serving, the plug-in is unloaded.
    int status = 1;
    try {
        LogTriggerFolderAfterStart(hub, reload, beforeStart);
        status = Serve(hub, reload);
    } catch (const std::exception& e) {
        HubLog(hub.log, "stopped serving by an error: %s", e.what());
        CloseAllClients(hub);
    }
    StopWatchingTriggerFolder(reload);
    plugin.unloadPlugin();
    LogRegistrations(hub, "plug-in unloaded; still registered");
    plugin.module.reset();
    WSACleanup();
    HubLog(hub.log, "stopped");
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0)) {
        // Nowhere to say so should the console not take it.
        (void)WriteStandardText(StandardStream::Output, HubUsage());
        return 0;
    }
    HubOptions options;
    std::string error;
    if (!ParseHubOptions(argc - 1, argv + 1, options, error)) {
        (void)WriteStandardText(StandardStream::Error, "PreviewHub: " + error + "\n" + HubUsage());
        (void)WaitForEnterIfAlone();
        return 2;
    }
    int status = 1;
    try {
        status = RunHub(options);
    } catch (const std::exception& e) {
        HubLog(ConsoleLog(), "stopped by an error: %s", e.what());
    }
    ReportStopped();
    // Started from Explorer, the window would close before the reason is read.
    if (status != 0 && !consoleWatched)
        (void)WaitForEnterIfAlone();
    return status;
}
