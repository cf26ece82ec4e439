/*
 * Loads the library and looks up its two entry points; plugin.module owns the handle, so resetting
 * it unloads the library.
 */
#include "plugin_loader.h"

#include "console_log.h"
#include "start_up_failures.h"

bool LoadPlugin(const std::string& path, Plugin& plugin)
{
    plugin.module.reset(LoadLibraryA(path.c_str()));
    if (!plugin.module) {
        HubLog(ConsoleLog(), "%s", PluginLoadFailure(path, GetLastError()).c_str());
        return false;
    }
    char fullPath[MAX_PATH] = "";
    GetModuleFileNameA(plugin.module.get(), fullPath, sizeof fullPath);
    plugin.fullPath = fullPath;
    // Export names are matched exactly, case included, so a decorated name counts as missing.
    plugin.initPlugin = reinterpret_cast<InitPluginFunction>(
        reinterpret_cast<void*>(GetProcAddress(plugin.module.get(), "InitPlugin")));
    plugin.unloadPlugin = reinterpret_cast<UnloadPluginFunction>(
        reinterpret_cast<void*>(GetProcAddress(plugin.module.get(), "UnloadPlugin")));
    if (plugin.initPlugin == nullptr || plugin.unloadPlugin == nullptr) {
        HubLog(ConsoleLog(), "%s does not export InitPlugin and UnloadPlugin under those names",
               plugin.fullPath.c_str());
        // Unloads the library, so no entry point found above may be called after a false return.
        plugin.module.reset();
        return false;
    }
    return true;
}
