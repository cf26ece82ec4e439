// For code that plays the host: the table of every host function a host
// offers, made from the list. A host names the functions it implements, in
// the list's order, each checked against its type; every other slot gets a
// stub of its own type that reports a call the plug-in should never make.
#pragma once

#include "host_interface.h"

#include <cstring>

// One slot per host function, in the list's order.
struct HostFunctionTable {
#define HOST_FUNCTION(ret, name, params) name##Function name = nullptr;
#include "host_functions.inc"
#undef HOST_FUNCTION
};

// Each function's place in the list.
enum class HostFunctionId : int {
#define HOST_FUNCTION(ret, name, params) name,
#include "host_functions.inc"
#undef HOST_FUNCTION
};

// A function of the slot's own type that hands its name to Note and returns
// the type's zero. One distinct function per slot: its address tells which
// name it was bound to.
template <void (*Note)(const char* name), HostFunctionId Id, typename Function>
struct UncalledHostFunctionStub;

template <void (*Note)(const char* name), HostFunctionId Id, typename Result, typename... Parameters>
struct UncalledHostFunctionStub<Note, Id, Result(__stdcall*)(Parameters...)> {
    static Result __stdcall Call(Parameters...)
    {
        Note(HOST_FUNCTION_NAMES[static_cast<int>(Id)]);
        return Result();
    }
};

// The table given, with every slot it leaves empty filled by its stub.
template <void (*Note)(const char* name)>
constexpr HostFunctionTable WithStubsForTheRest(HostFunctionTable table)
{
#define HOST_FUNCTION(ret, name, params)                                                                               \
    if (table.name == nullptr)                                                                                         \
        table.name = &UncalledHostFunctionStub<Note, HostFunctionId::name, name##Function>::Call;
#include "host_functions.inc"
#undef HOST_FUNCTION
    return table;
}

// The table's function of exactly that name, as a HostLookup answers: null
// for a name the list does not have.
inline void* HostFunctionByName(const HostFunctionTable& table, const char* name)
{
    if (name == nullptr)
        return nullptr;
#define HOST_FUNCTION(ret, function, params)                                                                           \
    if (std::strcmp(name, #function) == 0)                                                                             \
        return reinterpret_cast<void*>(table.function);
#include "host_functions.inc"
#undef HOST_FUNCTION
    return nullptr;
}
