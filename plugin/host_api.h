// The host's functions as bound at load, one slot per name of
// host_functions.inc, in that order.
#pragma once

#include "host_interface.h"

struct HostApi {
    HostLookup lookup;
#define HOST_FUNCTION(ret, name, params) name##Function name;
#include "host_functions.inc"
#undef HOST_FUNCTION
};

// The one table of the process. Plain data, so loading the library runs no
// code for it; it is filled by BindHostApi and never cleared.
extern HostApi hostApi;

// Keeps lookup and asks it for every name in order, also after a name it
// does not know. True only when every slot got a function.
bool BindHostApi(HostLookup lookup);
