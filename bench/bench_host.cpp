/*
 * Plays the hub's part so that the plug-in can run under the clock. LoadPlugin finds the DLL and
 * its two entry points; BenchHostLookup hands out the host functions by name, and what these are
 * called with is noted in the one global benchHost. ResetBenchHost comes before each run to be
 * recorded, since it makes the room that registrations are stored in.
 */
#include "bench_host.h"

#include "host_table.h"

#include <cstring>

BenchHostState benchHost;

namespace {

int32_t __stdcall BenchRegisterCommand(const char* word, TriggerCommandHandler handler)
{
    // One counter serves commands, help strings and user commands, so their ids do not overlap
    // between two resets.
    int32_t id = benchHost.nextId++;
    // Pushing only into reserved room keeps the vectors from reallocating while the clock runs. A
    // command beyond it still gets an id but is not listed.
    if (benchHost.commandIds.size() < benchHost.commandIds.capacity()) {
        benchHost.commandIds.push_back(id);
        benchHost.commandWords.push_back(word);
    }
    benchHost.handler = handler;
    return id;
}

int32_t __stdcall BenchRegisterHelpString(const char*, const char*, int32_t)
{
    ++benchHost.helpStrings;
    return benchHost.nextId++;
}

int32_t __stdcall BenchRegisterUserCommand(const char*)
{
    ++benchHost.userCommands;
    return benchHost.nextId++;
}

uint8_t __stdcall BenchClientNickFromId(int32_t clientId, char* nick)
{
    // Either nick takes 8 bytes with its terminator, and the caller's buffer must hold them.
    std::strcpy(nick, clientId == 0 ? BENCH_SPEAKER_NICK : BENCH_CLIENT_NICK);
    return 1;
}

void NoteUncalledCall(const char*)
{
    // ResetBenchHost leaves this flag alone, so one look after several runs covers them all.
    benchHost.uncalledFunctionCalled = true;
}

}  // namespace

int32_t __stdcall BenchSendTo(int32_t, const char* data, int32_t length)
{
    ++benchHost.sends;
    benchHost.bytesSent += static_cast<std::size_t>(length);
    if (benchHost.capture)
        benchHost.capture->assign(data, static_cast<std::size_t>(length));
    return length;
}

// Serves all three kinds of unregistering. It only counts: recorded ids and words stay until the
// next reset.
int32_t __stdcall BenchUnregister(int32_t)
{
    ++benchHost.unregistered;
    return 0;
}

void ResetBenchHost(std::size_t triggers)
{
    // clear keeps the capacity, so a reset for 100 triggers after one for 10000 still leaves room
    // for 10000.
    benchHost.commandIds.clear();
    benchHost.commandWords.clear();
    benchHost.commandIds.reserve(triggers);
    benchHost.commandWords.reserve(triggers);
    benchHost.handler = nullptr;
    benchHost.nextId = 0;
    benchHost.helpStrings = 0;
    benchHost.userCommands = 0;
    benchHost.unregistered = 0;
    benchHost.sends = 0;
    benchHost.bytesSent = 0;
    // A capture string therefore has to be set after the reset, not before.
    benchHost.capture = nullptr;
}

// The eight the plug-in calls, lean; the others only note a call.
constexpr HostFunctionTable BENCH_FUNCTIONS = WithStubsForTheRest<NoteUncalledCall>({
    .ClientNickFromId = &BenchClientNickFromId,
    .RegisterCommand = &BenchRegisterCommand,
    .RegisterHelpString = &BenchRegisterHelpString,
    .RegisterUserCommand = &BenchRegisterUserCommand,
    .SendTo = &BenchSendTo,
    .UnregisterCommand = &BenchUnregister,
    .UnregisterHelpString = &BenchUnregister,
    .UnregisterUserCommand = &BenchUnregister,
});

void* __stdcall BenchHostLookup(const char* name)
{
    return HostFunctionByName(BENCH_FUNCTIONS, name);
}

std::string LoadPlugin(LoadedPlugin& plugin)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length equal to the buffer size means the path was cut short.
    if (length == 0 || length == MAX_PATH)
        return "this program's folder is unknown";
    std::string dll(path, length);
    dll = dll.substr(0, dll.find_last_of("\\/") + 1) + "Lumbrel.dll";
    plugin.module = LoadLibraryA(dll.c_str());
    if (!plugin.module)
        return "LoadLibrary(" + dll + ") failed with error " + std::to_string(GetLastError());
    plugin.init =
        reinterpret_cast<InitPluginFunction>(reinterpret_cast<void*>(GetProcAddress(plugin.module, "InitPlugin")));
    plugin.unload =
        reinterpret_cast<UnloadPluginFunction>(reinterpret_cast<void*>(GetProcAddress(plugin.module, "UnloadPlugin")));
    if (!plugin.init || !plugin.unload)
        return "Lumbrel.dll lacks InitPlugin or UnloadPlugin";
    return "";
}
