// The host side of the plug-in interface: the lookup that offers every
// host function by name.
#pragma once

#include "host_interface.h"
#include "hub_state.h"

// The hub the plug-in's calls into the host act on, as they carry no
// context: served before the plug-in starts, for as long as it may call.
// Everything else is handed the state.
void ServeHostFunctions(HubState& hub);
HubState& Hub();

// The HostLookup handed to InitPlugin. Every name of the host function
// list resolves (unless the hub was told to withhold one); the eight the plug-in calls work on the
// hub's state, the others only note in the log that they were called.
void* __stdcall LookUpHostFunction(const char* name);

// How many of the names of the host function list the lookup resolves, to show
// at start.
int CountOfferedHostFunctions();
