/*
 * Expands the function list twice, to fill the table, then to check it.
 */
#include "host_api.h"

HostApi hostApi;

bool BindHostApi(HostLookup lookup)
{
    hostApi.lookup = lookup;
// The pointer comes back untyped; the list's signature alone gives it a type.
#define HOST_FUNCTION(ret, name, params) hostApi.name = reinterpret_cast<name##Function>(lookup(#name));
#include "host_functions.inc"
#undef HOST_FUNCTION

    bool complete = true;
#define HOST_FUNCTION(ret, name, params) complete = complete && hostApi.name != nullptr;
#include "host_functions.inc"
#undef HOST_FUNCTION
    return complete;
}
