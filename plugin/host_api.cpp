#include "host_api.h"

HostApi hostApi;

bool BindHostApi(HostLookup lookup)
{
    hostApi.lookup = lookup;
#define HOST_FUNCTION(type, name) hostApi.name = reinterpret_cast<type>(lookup(#name));
#include "host_functions.inc"
#undef HOST_FUNCTION

    bool complete = true;
#define HOST_FUNCTION(type, name) complete = complete && hostApi.name != nullptr;
#include "host_functions.inc"
#undef HOST_FUNCTION
    return complete;
}
