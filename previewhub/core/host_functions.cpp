/*
 * Carries out the plug-in's calls into the host on the one hub given to ServeHostFunctions, which
 * must come first because Hub() follows a pointer that is null until then. The plug-in gets its
 * functions by name from LookUpHostFunction, out of a table where eight entries do work and the
 * others log the call. The Register functions and SendTo run inside Guarded, which turns
 * exceptions into failure values. SendTo also keeps the running handler's account in the hub's
 * state.
 */
#include "host_functions.h"

#include "host_table.h"
#include "hub_log.h"
#include "hub_state.h"
#include "queue_bounds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

namespace {

HubState* servedHub = nullptr;

}  // namespace

void ServeHostFunctions(HubState& hub)
{
    // Only the address is kept, so the hub must stay where it is; a later call switches every
    // function here to another hub.
    servedHub = &hub;
}

HubState& Hub()
{
    return *servedHub;
}

namespace {

// The plug-in is not ours: nothing thrown here may reach it.
template <typename Body>
int32_t Guarded(const char* function, int32_t failure, Body body)
{
    // A std::exception from the body, such as std::bad_alloc, becomes a log line and the failure
    // value the caller chose.
    try {
        return body();
    } catch (const std::exception& e) {
        HubLog(Hub().log, "%s failed: %s", function, e.what());
        return failure;
    }
}

int32_t __stdcall HostRegisterCommand(const char* word, TriggerCommandHandler handler)
{
    return Guarded("RegisterCommand", NO_REGISTRATION, [&] {
        // A null word never reaches AddCommand; it is refused like a bad one and logged as
        // "(null)".
        int32_t id = word ? AddCommand(Hub().registrations, word, handler) : NO_REGISTRATION;
        if (id == NO_REGISTRATION)
            HubLog(Hub().log, "refused RegisterCommand \"%s\": empty, not one word, or taken", word ? word : "(null)");
        return id;
    });
}

int32_t __stdcall HostRegisterHelpString(const char* language, const char* text, int32_t)
{
    return Guarded("RegisterHelpString", NO_REGISTRATION, [&] {
        // A null language is taken as an empty one, whereas a null text is refused. The third
        // argument is ignored.
        int32_t id = text ? AddHelpLine(Hub().registrations, language ? language : "", text) : NO_REGISTRATION;
        if (id == NO_REGISTRATION)
            HubLog(Hub().log, "refused RegisterHelpString: empty text");
        return id;
    });
}

int32_t __stdcall HostRegisterUserCommand(const char* text)
{
    return Guarded("RegisterUserCommand", NO_REGISTRATION, [&] {
        int32_t id = text ? AddUserCommand(Hub().registrations, text) : NO_REGISTRATION;
        if (id == NO_REGISTRATION)
            HubLog(Hub().log, "refused RegisterUserCommand: empty text");
        return id;
    });
}

int32_t ReportUnregister(const char* function, int32_t id, bool removed)
{
    // The removal has already run, as the argument that gave removed; what is left is to log a
    // failure and turn the result into 1 or 0.
    if (!removed)
        HubLog(Hub().log, "%s(%d): no such registration", function, id);
    return removed ? 1 : 0;
}

int32_t __stdcall HostUnregisterCommand(int32_t id)
{
    return ReportUnregister("UnregisterCommand", id, RemoveCommand(Hub().registrations, id));
}

int32_t __stdcall HostUnregisterHelpString(int32_t id)
{
    return ReportUnregister("UnregisterHelpString", id, RemoveHelpLine(Hub().registrations, id));
}

int32_t __stdcall HostUnregisterUserCommand(int32_t id)
{
    return ReportUnregister("UnregisterUserCommand", id, RemoveUserCommand(Hub().registrations, id));
}

uint8_t __stdcall HostClientNickFromId(int32_t clientId, char* nick)
{
    if (nick == nullptr)
        return 0;
    std::string_view found;
    // Id 0 is the hub's own bot, whose nick comes from the options and not from a client.
    if (clientId == 0) {
        found = Hub().options.botNick;
    } else {
        const Client* client = FindClient(Hub(), clientId);
        // A client that has not reached Validated is answered like an unknown id, with the buffer
        // left untouched. The comparison relies on the order of the LoginStage values.
        if (client == nullptr || client->stage < LoginStage::Validated)
            return 0;
        found = client->nick;
    }
    // Nicks are checked to fit when they are taken; this never cuts one.
    std::size_t length = std::min<std::size_t>(found.size(), HOST_NICK_BUFFER_SIZE - 1);
    // The caller's buffer must hold HOST_NICK_BUFFER_SIZE bytes: at most one fewer is copied, and
    // the closing zero follows.
    std::memcpy(nick, found.data(), length);
    nick[length] = '\0';
    return 1;
}

int32_t __stdcall HostSendTo(int32_t clientId, const char* data, int32_t length)
{
    return Guarded("SendTo", 0, [&] {
        HubState& hub = Hub();
        Client* client = FindClient(hub, clientId);
        // A negative length has to be turned away before the cast below, which would make -1 the
        // largest size_t.
        if (client == nullptr || data == nullptr || length < 0) {
            HubLog(Hub().log, "SendTo(%d, %d bytes): no such client", clientId, length);
            return 0;
        }
        const auto bytes = static_cast<std::size_t>(length);
        HandlerRun& run = hub.handler;
        // The plug-in's call carries no time, so the one kept for the handler's run is used.
        const QueueResult result = QueueToClient(hub, *client, std::string_view(data, bytes), run.now, "a reply");
        if (result == QueueResult::Queued) {
            run.bytesSent += bytes;
            ++run.sends;
            return 1;
        }
        // Only the first refusal sets the reason, while the counts go on: starting from zero,
        // three refusals of 100 bytes leave refusals at 3 and bytesRefused at 300.
        if (run.refusals++ == 0)
            run.refusedWhy = RefusalReason(hub, result, bytes);
        run.bytesRefused += bytes;
        // These bytes are in bytesRefused as well, so the two must not be added together.
        if (result == QueueResult::NeverFits)
            run.neverFitsBytes += bytes;
        return 0;
    });
}

// A call to a function the plug-in only binds, should one come.
void NoteUncalledCall(const char* name)
{
    HubLog(Hub().log, "the plug-in called %s, which this hub does not implement", name);
}

// The eight that do the work, each checked against its type in the list;
// the others note a call and return nothing.
constexpr HostFunctionTable OFFERED_FUNCTIONS = WithStubsForTheRest<NoteUncalledCall>({
    .ClientNickFromId = &HostClientNickFromId,
    .RegisterCommand = &HostRegisterCommand,
    .RegisterHelpString = &HostRegisterHelpString,
    .RegisterUserCommand = &HostRegisterUserCommand,
    .SendTo = &HostSendTo,
    .UnregisterCommand = &HostUnregisterCommand,
    .UnregisterHelpString = &HostUnregisterHelpString,
    .UnregisterUserCommand = &HostUnregisterUserCommand,
});

bool Withheld(const char* name)
{
    const auto& withheld = Hub().options.withheldFunctions;
    return std::find(withheld.begin(), withheld.end(), name) != withheld.end();
}

}  // namespace

void* __stdcall LookUpHostFunction(const char* name)
{
    // A withheld name gets null before the table is looked at, even if it is one of the eight that
    // do work.
    if (name == nullptr || Withheld(name))
        return nullptr;
    return HostFunctionByName(OFFERED_FUNCTIONS, name);
}

int CountOfferedHostFunctions()
{
    int count = 0;
    // Counted through the lookup the plug-in itself uses, so that withheld names are left out.
    for (const char* name : HOST_FUNCTION_NAMES)
        count += LookUpHostFunction(name) != nullptr;
    return count;
}
