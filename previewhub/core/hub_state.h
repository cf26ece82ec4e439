// The hub's state: its settings, what the plug-in has registered, and the
// connected clients. Only the thread that runs the connection loop touches
// it. Nothing here closes a connection: code that finds a client must go
// marks it (MarkForClosing), and the connection loop closes what is marked
// once a round, after the round's work.
#pragma once

#include "hub_options.h"
#include "output_queue.h"
#include "registrations.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class LoginStage {
    AwaitingKey,   // $Lock sent
    AwaitingNick,  // right $Key received
    Validated,     // $Hello sent, no $MyINFO yet
    LoggedIn,      // $MyINFO received: in the nick list of everyone
};

// The connection loop's handle of a client's socket; protocol code only
// carries it.
using ConnectionHandle = uintptr_t;
constexpr ConnectionHandle NO_CONNECTION = ~ConnectionHandle{0};

struct Client {
    int32_t id = 0;
    ConnectionHandle connection = NO_CONNECTION;
    std::string address;  // "a.b.c.d:port"
    LoginStage stage = LoginStage::AwaitingKey;
    std::string lock;
    std::string nick;
    std::string myInfo;            // the last $MyINFO, with its "|"
    std::string inbox;             // bytes received and not yet handled
    std::size_t inboxCounted = 0;  // the inbox's memory as counted in HubState::inputBytes
    std::size_t searchedTo = 0;    // no "|" in the inbox before this
    uint32_t unfinishedSince = 0;  // when the inbox's unfinished message began
    bool messagesWaiting = false;  // inbox holds a whole message, held back while the client is behind
    OutputQueue outbox;            // bytes not yet written to the socket
    bool waitsToWrite = false;     // the loop's last select() waited for its socket to take bytes
    uint64_t bytesWritten = 0;
    uint32_t connectedAt = 0;
    // Behind: more than --max-queue waits for it. It must come closer
    // within each lag period to stay.
    bool behind = false;
    uint32_t behindSince = 0;
    std::size_t queuedAtMark = 0;
    uint64_t writtenAtMark = 0;
    // Refused: bytes for it were not delivered since refusedSince, for the
    // hub's bound. It must take some within each lag period to stay.
    bool refused = false;
    uint32_t refusedSince = 0;
    uint64_t writtenAtRefusal = 0;
    bool closing = false;  // write what is queued, then close (a refusal)
    uint32_t closingSince = 0;
    std::string closeReason;   // not empty: closed by the loop at the end of this round
    bool closed = false;       // closed at the end of this round, not yet removed
    bool quitPending = false;  // its $Quit is yet to be queued for the others
};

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
    std::string refusedWhy;  // the first refusal's reason
};

struct HubState {
    HubOptions options;
    Registrations registrations;
    CachedBlock menuEntries;  // every $UserCommand, sent at each login
    CachedBlock helpList;     // the bot's chat line answering !help
    // The answer to $GetNickList, shared by every client that asks; null
    // once a client joins, leaves or changes its $MyINFO.
    SharedBlock nickList;
    std::vector<std::unique_ptr<Client>> clients;
    int32_t lastClientId = 0;    // the bot is client 0
    std::size_t inputBytes = 0;  // every client's inbox memory
    // Large bytes queued lately, each held once however many clients they
    // are queued for (the same long reply asked for by many).
    std::vector<std::weak_ptr<std::string>> largeBlocks;
    HandlerRun handler;
};

// --max-lag and --login-timeout in milliseconds.
uint32_t LagLimitMs(const HubState& hub);
uint32_t LoginTimeoutMs(const HubState& hub);

// Every byte the hub holds for clients: output queues and inboxes.
std::size_t HeldBytes(const HubState& hub);

// Whether the cache was made from the registrations as they are (count:
// how many of its kind there are now); storing makes it so.
bool IsCurrent(const CachedBlock& cache, const Registrations& registrations, std::size_t count);
void StoreCurrent(CachedBlock& cache, const Registrations& registrations, std::size_t count, std::string bytes);

// On its way out: refused, or marked to be closed this round.
bool IsLeaving(const Client& client);

// The client of that id, or null when it is on its way out.
Client* FindClient(HubState& hub, int32_t id);
// The client past the nick check that holds this nick (until its
// connection is closed), or null.
Client* FindClientByNick(HubState& hub, std::string_view nick);

// Marks the client to be closed at the end of the round, with the reason
// its logout line gives; the first reason given stays.
void MarkForClosing(Client& client, std::string_view reason);

// Makes the inbox's memory count as it is now.
void RecountInbox(HubState& hub, Client& client);
// Frees the client's inbox at once (what it sent is not handled).
void FreeInbox(HubState& hub, Client& client);
// Frees the client's buffers at once.
void FreeClientBuffers(HubState& hub, Client& client);
