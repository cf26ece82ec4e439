// The library's two exports. Attaching the library to a process only pins
// it there (library_pin.cpp); detaching it does nothing.
#include "host_api.h"
#include "trigger_folder.h"
#include "trigger_registry.h"

#include <windows.h>

namespace {

constexpr char DISPLAY_NAME[] = "Brannock 0.1 by Odrin";

// Makes the one folder if it is missing; ".\Plugins" must be there already.
bool EnsureTriggerFolder()
{
    if (GetFileAttributesW(TRIGGER_FOLDER_WIDE) != INVALID_FILE_ATTRIBUTES)
        return true;
    return CreateDirectoryW(TRIGGER_FOLDER_WIDE, nullptr) != 0;
}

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
