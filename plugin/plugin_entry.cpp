// The library's two exports. Attaching the library to a process only pins
// it there (library_pin_win32.cpp); detaching it does nothing.
#include "plugin_entry.h"

#include "host_api.h"
#include "trigger_folder.h"
#include "trigger_folder_load.h"
#include "trigger_registry.h"

namespace {

constexpr char DISPLAY_NAME[] = "Brannock 0.1 by Odrin";

}  // namespace

extern "C" const char* __stdcall InitPlugin(HostLookup lookup)
{
    // No host to bind: refuse without calling anything.
    if (!lookup)
        return nullptr;
    if (!BindHostApi(lookup))
        return nullptr;
    if (!EnsureTriggerFolder())
        return nullptr;
    LoadAllTriggers();
    return DISPLAY_NAME;
}

extern "C" void __stdcall UnloadPlugin(void)
{
    ReleaseAllTriggers();
}
