// A hub host in the same process as the plug-in's code, for the native
// tests and harnesses. Its lookup offers every host function but the names
// it is told to lack; the registration functions answer from a script (a
// refusal, an id handed out before, or a new one) and keep every live
// registration with a copy of its text, so that an unregister of an id not
// held, or of a text changed or freed meanwhile, is seen.
//
// The host functions have no context: one FakeHost, fakeHost, serves.
#pragma once

#include "host_interface.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

enum class Registered { Command, HelpLine, UserCommand };

struct LiveRegistration {
    Registered kind;
    int32_t id;
    const char* text;  // as handed to the host
    std::string copy;  // taken when it was registered
    TriggerCommandHandler handler;
    // Another live registration of this kind got the same id: which of the
    // two an unregister of it means is the host's guess, so its text is
    // not looked at then.
    bool sharedId;
};

struct SentReply {
    int32_t clientId;
    std::string bytes;
};

struct FakeHost {
    std::set<std::string> missingNames;
    // The answers of the next registrations of any kind, in order:
    // NO_REGISTRATION refuses, any other value is the id handed out. When
    // none is left, each gets a new id.
    std::deque<int32_t> answers;
    int32_t nextId = 1;
    // What ClientNickFromId writes for each client id: all 44 bytes of the
    // buffer from these (a text of 44 bytes leaves no NUL). No entry: no nick.
    std::map<int32_t, std::string> nicks;

    std::vector<std::string> lookedUp;  // every name asked for, in order
    // Every registration call and its answer, every unregister, in order:
    // "command rules -> 3", "help line !rules... -> -1", "unregister command 3".
    std::vector<std::string> calls;
    std::vector<LiveRegistration> live;
    std::vector<SentReply> sent;
    // Every fault seen: an unregister of an id the host does not hold for
    // that kind, a held text that changed, a call of an uncalled function.
    std::vector<std::string> faults;
};

extern FakeHost fakeHost;

// Starts afresh: no registrations, no faults, the given answers.
void ResetFakeHost();

// The lookup InitPlugin is handed.
void* __stdcall FakeHostLookup(const char* name);

// How many registrations of that kind the host holds.
std::size_t LiveCount(Registered kind);
