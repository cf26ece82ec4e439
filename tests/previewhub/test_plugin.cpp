// A small stand-in for the plug-in, loaded by the hub in its protocol
// tests: it checks that every host function of the list is offered and registers a
// few commands whose replies tell the test what the hub passed in.
#include "host_interface.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

HostLookup lookup = nullptr;

template <typename Function>
Function Bound(const char* name)
{
    return reinterpret_cast<Function>(lookup(name));
}

int32_t pingId = NO_REGISTRATION, bigId = NO_REGISTRATION, whoamiId = NO_REGISTRATION;
int32_t hugeId = NO_REGISTRATION, starveId = NO_REGISTRATION, hogId = NO_REGISTRATION;
int32_t pingHelpId = NO_REGISTRATION, whoamiHelpId = NO_REGISTRATION, pingMenuId = NO_REGISTRATION;

std::string Nick(int32_t clientId)
{
    char nick[HOST_NICK_BUFFER_SIZE];
    if (!Bound<ClientNickFromIdFunction>("ClientNickFromId")(clientId, nick))
        return "(none)";
    return nick;
}

constexpr std::size_t HUGE_REPLY = 8u << 20;
constexpr std::size_t STARVED_REPLY = 64u << 20;

// Sends the reply with the process's address space all but used up, so
// that the hub cannot allocate a copy of it: reserves it in pieces of
// 1 MiB until none is left, then gives 16 back for the hub's small needs.
void ReserveAllBut16MiB(std::vector<void*>& reserved)
{
    constexpr std::size_t PIECE = 1u << 20;
    reserved.reserve(4096);
    while (reserved.size() < reserved.capacity()) {
        void* piece = VirtualAlloc(nullptr, PIECE, MEM_RESERVE, PAGE_NOACCESS);
        if (piece == nullptr)
            break;
        reserved.push_back(piece);
    }
    for (int i = 0; i < 16 && !reserved.empty(); ++i) {
        VirtualFree(reserved.back(), 0, MEM_RELEASE);
        reserved.pop_back();
    }
}

void ReleaseReserved(std::vector<void*>& reserved)
{
    for (void* piece : reserved)
        VirtualFree(piece, 0, MEM_RELEASE);
    reserved.clear();
}

void SendStarved(int32_t clientId, const std::string& reply)
{
    std::vector<void*> reserved;
    ReserveAllBut16MiB(reserved);
    Bound<SendToFunction>("SendTo")(clientId, reply.data(), static_cast<int32_t>(reply.size()));
    ReleaseReserved(reserved);
}

// !hog leaves the hub no more than 16 MiB of address space, in pieces of
// 1 MiB, until the next !hog (or the unload) gives it back.
std::vector<void*> hogged;

std::string ToggleHog()
{
    if (!hogged.empty()) {
        ReleaseReserved(hogged);
        return "released";
    }
    ReserveAllBut16MiB(hogged);
    return "hogging";
}

void __stdcall OnCommand(int32_t commandId, int32_t clientId, int32_t, int32_t, uint8_t privateFlag)
{
    std::string bot = Nick(0);
    std::string text;
    if (commandId == pingId)
        text = "pong command=" + std::to_string(commandId) + " private=" + std::to_string(privateFlag);
    else if (commandId == bigId)
        text = std::string(300000, 'x');
    else if (commandId == hugeId)
        text = std::string(HUGE_REPLY, 'h');
    else if (commandId == starveId)
        text = std::string(STARVED_REPLY, 's');
    else if (commandId == whoamiId)
        text = "you are " + Nick(clientId);
    else if (commandId == hogId)
        text = ToggleHog();
    else
        text = "unknown command id " + std::to_string(commandId);
    std::string reply = privateFlag == 1 ? "$To: " + Nick(clientId) + " From: " + bot + " $<" + bot + "> " + text + "|"
                                         : "<" + bot + "> " + text + "|";
    if (commandId == starveId)
        SendStarved(clientId, reply);
    else
        Bound<SendToFunction>("SendTo")(clientId, reply.data(), static_cast<int32_t>(reply.size()));
}

// Asked to (PREVIEWHUB_TEST_LATE_TRIGGER names a file), writes a trigger
// file as if it had appeared while the plug-in started, after its folder
// was read.
void WriteLateTrigger()
{
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("PREVIEWHUB_TEST_LATE_TRIGGER", path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    std::string bytes(768, '\0');
    bytes.replace(0, 4, "late");
    bytes += "appeared late";
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

extern "C" const char* __stdcall InitPlugin(HostLookup hostLookup)
{
    WriteLateTrigger();
    lookup = hostLookup;
    for (const char* name : HOST_FUNCTION_NAMES)
        if (lookup(name) == nullptr)
            return nullptr;
    if (lookup("NoSuchHostFunction") != nullptr)
        return nullptr;

    auto registerCommand = Bound<RegisterCommandFunction>("RegisterCommand");
    auto registerHelp = Bound<RegisterHelpStringFunction>("RegisterHelpString");
    auto registerMenu = Bound<RegisterUserCommandFunction>("RegisterUserCommand");

    // Registered and taken back at once: the hub must forget all three.
    int32_t goneId = registerCommand("gone", OnCommand);
    int32_t goneHelpId = registerHelp("EN", "!gone\t\t\t-\tNever there", 0);
    int32_t goneMenuId = registerMenu("$UserCommand 1 1 Gone$<%[mynick]> !gone&#124;|");
    if (goneId == NO_REGISTRATION || goneHelpId == NO_REGISTRATION || goneMenuId == NO_REGISTRATION)
        return nullptr;
    Bound<UnregisterUserCommandFunction>("UnregisterUserCommand")(goneMenuId);
    Bound<UnregisterHelpStringFunction>("UnregisterHelpString")(goneHelpId);
    Bound<UnregisterCommandFunction>("UnregisterCommand")(goneId);

    pingId = registerCommand("ping", OnCommand);
    pingHelpId = registerHelp("EN", "!ping\t\t\t-\tAnswers pong | with $ signs", 0);
    pingMenuId = registerMenu("$UserCommand 1 1 Ping$<%[mynick]> !ping&#124;|");
    bigId = registerCommand("big", OnCommand);
    whoamiId = registerCommand("whoami", OnCommand);
    hugeId = registerCommand("huge", OnCommand);
    starveId = registerCommand("starve", OnCommand);
    hogId = registerCommand("hog", OnCommand);
    whoamiHelpId = registerHelp("EN", "!whoami\t\t\t-\tYour nick", 0);
    return "Test plug-in";
}

extern "C" void __stdcall UnloadPlugin()
{
    auto unregisterCommand = Bound<UnregisterCommandFunction>("UnregisterCommand");
    auto unregisterHelp = Bound<UnregisterHelpStringFunction>("UnregisterHelpString");
    unregisterCommand(pingId);
    unregisterHelp(pingHelpId);
    Bound<UnregisterUserCommandFunction>("UnregisterUserCommand")(pingMenuId);
    unregisterCommand(bigId);
    unregisterCommand(whoamiId);
    unregisterCommand(hugeId);
    unregisterCommand(starveId);
    unregisterCommand(hogId);
    ReleaseReserved(hogged);
    unregisterHelp(whoamiHelpId);
}
