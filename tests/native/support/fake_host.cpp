/*
 * Plays the host inside the test's own process. FakeHostLookup hands the plug-in the functions by
 * name, and the calls made through them end in Register and Unregister or in the nick and send
 * functions, which record what happened in the one global fakeHost. A test resets that object,
 * then sets the answers, nicks and missing names it wants, runs the plug-in and reads the logs.
 * State lasts until the next reset.
 */
#include "fake_host.h"

#include "allocation_failure.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

FakeHost fakeHost;

namespace {

const char* KindName(Registered kind);

int32_t Register(Registered kind, const char* text, TriggerCommandHandler handler)
{
    // The host's strings and vectors use the same operator new as the plug-in; without the pause
    // they would use up the armed countdown and could fail in the host's place.
    AllocationFailurePause hostSide;
    // The counter moves on even when a queued answer replaces its id, so ids given after the queue
    // runs dry do not start from where it began.
    int32_t id = fakeHost.nextId++;
    if (!fakeHost.answers.empty()) {
        id = fakeHost.answers.front();
        fakeHost.answers.pop_front();
    }
    fakeHost.calls.push_back(std::string(KindName(kind)) + " " + text + " -> " + std::to_string(id));
    // A refusal is logged but never becomes live, so giving it back later counts as a fault.
    if (id != NO_REGISTRATION) {
        // An id already live for the same kind marks both registrations, the old and the new,
        // since from now on the id alone does not tell them apart.
        bool shared = false;
        for (LiveRegistration& other : fakeHost.live)
            if (other.kind == kind && other.id == id)
                shared = other.sharedId = true;
        // The text goes in twice, once as the pointer the plug-in gave and once as a copy, so that
        // Unregister can see whether it changed in between.
        fakeHost.live.push_back({kind, id, text, text, handler, shared});
    }
    return id;
}

const char* KindName(Registered kind)
{
    switch (kind) {
    case Registered::Command:
        return "command";
    case Registered::HelpLine:
        return "help line";
    case Registered::UserCommand:
        return "user command";
    }
    return "?";
}

int32_t Unregister(Registered kind, int32_t id)
{
    AllocationFailurePause hostSide;
    fakeHost.calls.push_back(std::string("unregister ") + KindName(kind) + " " + std::to_string(id));
    // An id handed out twice names the later registration first, as the
    // undoing of a refused trigger takes back its own.
    auto last = std::find_if(fakeHost.live.rbegin(), fakeHost.live.rend(),
                             [&](const LiveRegistration& r) { return r.kind == kind && r.id == id; });
    if (last == fakeHost.live.rend()) {
        fakeHost.faults.push_back(std::string("unregistered ") + KindName(kind) + " " + std::to_string(id) +
                                  ", which the host does not hold");
        return 0;
    }
    // Read through the pointer the host was given: freed, it is an error
    // of AddressSanitizer's; changed, a fault of ours.
    auto found = std::prev(last.base());
    // With a shared id the plug-in may be giving back the other registration, whose text is not
    // the one found here, so its text is neither read nor compared.
    if (!found->sharedId && std::string_view(found->text) != found->copy)
        fakeHost.faults.push_back(std::string(KindName(kind)) + " " + std::to_string(id) +
                                  ": its text changed while the host held it");
    fakeHost.live.erase(found);
    return 1;
}

int32_t __stdcall RegisterCommand(const char* word, TriggerCommandHandler handler)
{
    return Register(Registered::Command, word, handler);
}

int32_t __stdcall RegisterHelpString(const char*, const char* text, int32_t)
{
    return Register(Registered::HelpLine, text, nullptr);
}

int32_t __stdcall RegisterUserCommand(const char* text)
{
    return Register(Registered::UserCommand, text, nullptr);
}

int32_t __stdcall UnregisterCommand(int32_t id)
{
    return Unregister(Registered::Command, id);
}

int32_t __stdcall UnregisterHelpString(int32_t id)
{
    return Unregister(Registered::HelpLine, id);
}

int32_t __stdcall UnregisterUserCommand(int32_t id)
{
    return Unregister(Registered::UserCommand, id);
}

uint8_t __stdcall ClientNickFromId(int32_t clientId, char* nick)
{
    AllocationFailurePause hostSide;
    auto found = fakeHost.nicks.find(clientId);
    // An unknown client leaves the buffer as it was; the return value is the only sign.
    if (found == fakeHost.nicks.end())
        return 0;
    // Zeroing the whole buffer first ends a shorter nick with a NUL. One that fills the buffer
    // gets none, and a longer one is cut to the buffer's size.
    std::memset(nick, 0, HOST_NICK_BUFFER_SIZE);
    std::memcpy(nick, found->second.data(), std::min<std::size_t>(found->second.size(), HOST_NICK_BUFFER_SIZE));
    return 1;
}

int32_t __stdcall SendTo(int32_t clientId, const char* data, int32_t length)
{
    AllocationFailurePause hostSide;
    // Taken by length and not up to a NUL, so a wrong length or a stray NUL shows in the test.
    fakeHost.sent.push_back({clientId, std::string(data, static_cast<std::size_t>(length))});
    return 1;
}

void __stdcall Uncalled()
{
    AllocationFailurePause hostSide;
    fakeHost.faults.push_back("a host function the plug-in never calls was called");
}

struct CalledFunction {
    const char* name;
    void* function;
};

const CalledFunction CALLED[] = {
    {"RegisterCommand", reinterpret_cast<void*>(RegisterCommand)},
    {"RegisterHelpString", reinterpret_cast<void*>(RegisterHelpString)},
    {"RegisterUserCommand", reinterpret_cast<void*>(RegisterUserCommand)},
    {"UnregisterCommand", reinterpret_cast<void*>(UnregisterCommand)},
    {"UnregisterHelpString", reinterpret_cast<void*>(UnregisterHelpString)},
    {"UnregisterUserCommand", reinterpret_cast<void*>(UnregisterUserCommand)},
    {"ClientNickFromId", reinterpret_cast<void*>(ClientNickFromId)},
    {"SendTo", reinterpret_cast<void*>(SendTo)},
};

}  // namespace

void ResetFakeHost()
{
    // This also drops nicks, queued answers and missing names, so a test sets them after the call.
    fakeHost = FakeHost{};
}

void* __stdcall FakeHostLookup(const char* name)
{
    AllocationFailurePause hostSide;
    // Logged before the check for missing names, so that a refused lookup is on record too.
    fakeHost.lookedUp.emplace_back(name);
    if (fakeHost.missingNames.count(name))
        return nullptr;
    // Searched before the full list of names, which contains these as well and would hand out
    // Uncalled for them.
    for (const CalledFunction& called : CALLED)
        if (std::strcmp(called.name, name) == 0)
            return called.function;
    for (const char* known : HOST_FUNCTION_NAMES)
        if (std::strcmp(known, name) == 0)
            return reinterpret_cast<void*>(Uncalled);
    return nullptr;
}

std::size_t LiveCount(Registered kind)
{
    return static_cast<std::size_t>(std::count_if(fakeHost.live.begin(), fakeHost.live.end(),
                                                  [&](const LiveRegistration& r) { return r.kind == kind; }));
}
