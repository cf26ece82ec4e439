// The library's two exports, under the names a hub host looks up
// (Lumbrel.def); their types for a host are host_interface.h's.
#pragma once

#include "host_interface.h"

// The host's functions bound and the trigger folder loaded: the plug-in's
// display name, or null when it cannot start.
extern "C" const char* __stdcall InitPlugin(HostLookup lookup);
// Every registration and trigger released; the library may then be unloaded.
extern "C" void __stdcall UnloadPlugin(void);
