// The binary interface between a hub host and the Lumbrel plug-in.
// A host can include this header: every call in either direction is
// __stdcall, texts are NUL-terminated ANSI strings.
#pragma once

#include <cstdint>

// Registration results: -1 is a refusal, any other value an id.
inline constexpr int32_t NO_REGISTRATION = -1;
// ClientNickFromId writes at most 43 bytes and a NUL into a buffer this large.
inline constexpr int HOST_NICK_BUFFER_SIZE = 44;

// The host's function of that name, or null when it has none.
typedef void*(__stdcall* HostLookup)(const char* name);

// Called by the host when a client issues a registered command. The two
// middle values are the host's own and are not used by the plug-in.
typedef void(__stdcall* TriggerCommandHandler)(int32_t commandId, int32_t clientId, int32_t, int32_t,
                                               uint8_t privateFlag);

// Each host function's type, NameFunction (SendToFunction, ...), from the
// list with its signature.
// params is a parameter list with its own parentheses.
// NOLINTNEXTLINE(bugprone-macro-parentheses)
#define HOST_FUNCTION(ret, name, params) typedef ret(__stdcall* name##Function) params;
#include "host_functions.inc"
#undef HOST_FUNCTION

// The plug-in's exports, under these exact names.
extern "C" {
typedef const char*(__stdcall* InitPluginFunction)(HostLookup lookup);
typedef void(__stdcall* UnloadPluginFunction)(void);
}

// Every host function name, in the order the plug-in looks them up.
inline constexpr const char* HOST_FUNCTION_NAMES[] = {
#define HOST_FUNCTION(ret, name, params) #name,
#include "host_functions.inc"
#undef HOST_FUNCTION
};
inline constexpr int HOST_FUNCTION_COUNT = sizeof HOST_FUNCTION_NAMES / sizeof HOST_FUNCTION_NAMES[0];
