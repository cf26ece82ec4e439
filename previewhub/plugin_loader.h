// Loading the plug-in library and finding its two entry points.
#pragma once

#include "host_interface.h"

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

struct ModuleFreer {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using LoadedModule = std::unique_ptr<std::remove_pointer_t<HMODULE>, ModuleFreer>;

struct Plugin {
    LoadedModule module;
    std::string fullPath;
    InitPluginFunction initPlugin = nullptr;
    UnloadPluginFunction unloadPlugin = nullptr;
};

// Loads the library at path; false after logging why not.
bool LoadPlugin(const std::string& path, Plugin& plugin);
