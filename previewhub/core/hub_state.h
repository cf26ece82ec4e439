// The hub's state: its settings, what the plug-in has registered, and the
// connected clients. Only the thread that runs the connection loop touches
// it. Nothing here closes a connection: code that finds a client must go
// marks it (MarkForClosing), and the connection loop closes what is marked
// once a round, after the round's work.
#pragma once

#include "client.h"
#include "hub_log.h"
#include "hub_options.h"
#include "registrations.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A block made from what the plug-in registered, made again only when the
// registrations have changed (ids only grow; a removal changes the count).
struct CachedBlock {
    SharedBlock block;
    int32_t lastId = -1;
    std::size_t count = 0;
};

// What a command handler did through SendTo while it ran.
struct HandlerRun {
    uint32_t now = 0;  // the time of the round that runs it
    std::size_t bytesSent = 0;
    int sends = 0;
    std::size_t bytesRefused = 0;
    int refusals = 0;
    std::size_t neverFitsBytes = 0;  // a reply refused as larger than the bound
    std::string refusedWhy;          // the first refusal's reason
};

struct HubState {
    // First: whatever holds output below gives it back to its held output
    // as it goes.
    Delivery delivery;
    HubOptions options;
    HubLogSink log;  // where the hub's log lines go
    Registrations registrations;
    CachedBlock menuEntries;  // every $UserCommand, sent at each login
    CachedBlock helpList;     // the bot's chat line answering !help
    // The answer to $GetNickList, shared by every client that asks; null
    // once a client joins, leaves or changes its $MyINFO.
    SharedBlock nickList;
    std::vector<std::unique_ptr<Client>> clients;
    int32_t lastClientId = 0;  // the bot is client 0
    HandlerRun handler;

    HubState() = default;
    // Its queues and blocks count in its delivery's held output, where it is.
    HubState(const HubState&) = delete;
    HubState& operator=(const HubState&) = delete;
};

// --max-lag and --login-timeout in milliseconds.
uint32_t LagLimitMs(const HubState& hub);
uint32_t LoginTimeoutMs(const HubState& hub);

// Whether the cache was made from the registrations as they are (count:
// how many of its kind there are now); storing makes it so.
bool IsCurrent(const CachedBlock& cache, const Registrations& registrations, std::size_t count);
void StoreCurrent(HubState& hub, CachedBlock& cache, std::size_t count, std::string bytes);

// Where the client of that id is in the list, or 0 when it is gone: where
// a round's reads or writes begin.
std::size_t ClientIndexOf(const HubState& hub, int32_t id);
// The client of that id, or null when it is on its way out.
Client* FindClient(HubState& hub, int32_t id);
// The client past the nick check that holds this nick (until its
// connection is closed), or null.
Client* FindClientByNick(HubState& hub, std::string_view nick);
// The nick, the bot's or a client's past the nick check, that a reader
// could not tell from this one (LookAlikeNicks), or null.
const std::string* FindLookAlikeNick(const HubState& hub, std::string_view nick);

// Logs why, then marks the client to be closed at the end of the round.
// Allocates nothing, so that a client is dropped also when memory has run
// out: a client left unmarked would be read on after its inbox was freed.
void DropClient(const HubState& hub, Client& client, std::string_view why);

// How many clients hold a connection from this IP address.
std::size_t ConnectionsFrom(const HubState& hub, std::string_view host);

// Makes the inbox's memory count as it is now.
void RecountInbox(HubState& hub, Client& client);
// Makes the memory of the client's $MyINFO, and of a change held back,
// count as it is now.
void RecountMyInfo(HubState& hub, Client& client);
// Frees the client's inbox at once (what it sent is not handled).
void FreeInbox(HubState& hub, Client& client);
// Frees the client's buffers at once.
void FreeClientBuffers(HubState& hub, Client& client);
