// A hub host for timing the real Lumbrel.dll. Its eight used functions do no
// more than a hub's bookkeeping needs: hand out ids, remember the command ids
// and words in registration order, count, and add up the bytes sent. Nothing
// is copied, locked or allocated while the plug-in runs (the lists are
// reserved before). Every other name of the list gets a stub that marks a
// fault.
#pragma once

#include "host_interface.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BenchHostState {
    std::vector<int32_t> commandIds;          // in registration order
    std::vector<const char*> commandWords;    // the plug-in's texts, valid until unregistered
    TriggerCommandHandler handler = nullptr;  // the last one registered
    int32_t nextId = 0;
    std::size_t helpStrings = 0;
    std::size_t userCommands = 0;
    std::size_t unregistered = 0;
    std::size_t sends = 0;
    std::size_t bytesSent = 0;
    std::string* capture = nullptr;  // when set, SendTo copies each reply here (checks only)
    bool uncalledFunctionCalled = false;
};

extern BenchHostState benchHost;

// The nicks the host gives: client id 0, the speaker, and every other client.
inline constexpr char BENCH_SPEAKER_NICK[] = "Hub-Bot";
inline constexpr char BENCH_CLIENT_NICK[] = "Visitor";

// Empties the records, keeping room for this many triggers.
void ResetBenchHost(std::size_t triggers);

// The HostLookup handed to InitPlugin.
void* __stdcall BenchHostLookup(const char* name);

// The same functions the plug-in gets, for the floors to call.
int32_t __stdcall BenchSendTo(int32_t clientId, const char* data, int32_t length);
int32_t __stdcall BenchUnregister(int32_t id);

struct LoadedPlugin {
    HMODULE module = nullptr;
    InitPluginFunction init = nullptr;
    UnloadPluginFunction unload = nullptr;
};

// Loads Lumbrel.dll from this program's folder; an empty string, or what failed.
std::string LoadPlugin(LoadedPlugin& plugin);
