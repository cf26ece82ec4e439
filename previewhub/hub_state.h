// The hub's one process-wide state: its settings, what the plug-in has
// registered, and the connected clients. The plug-in's calls into the host
// carry no context, so they reach it through Hub(). Only the thread that
// runs the connection loop touches it.
#pragma once

#include "output_queue.h"
#include "registrations.h"

#include <winsock2.h>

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

struct Client {
    int32_t id = 0;
    SOCKET socket = INVALID_SOCKET;
    std::string address;  // "a.b.c.d:port"
    LoginStage stage = LoginStage::AwaitingKey;
    std::string lock;
    std::string nick;
    std::string myInfo;            // the last $MyINFO, with its "|"
    std::string inbox;             // bytes received and not yet handled
    bool messagesWaiting = false;  // inbox holds a whole message, held back while the client is behind
    OutputQueue outbox;            // bytes not yet written to the socket
    uint64_t bytesWritten = 0;
    uint32_t connectedAt = 0;  // GetTickCount()
    // Behind: more than the hub's maxQueuedOutput waits for it. It must come
    // closer within each lagLimitMs to stay.
    bool behind = false;
    uint32_t behindSince = 0;
    std::size_t queuedAtMark = 0;
    uint64_t writtenAtMark = 0;
    bool closing = false;  // write what is queued, then close
    uint32_t closingSince = 0;
    bool gone = false;  // closed; removed after this round of the loop
};

// A block made from what the plug-in registered, made again only when the
// registrations have changed (ids only grow; a removal changes the count).
struct CachedBlock {
    SharedBlock block;
    int32_t lastId = -1;
    std::size_t count = 0;
};

struct HubState {
    std::string botNick = "Bot";
    std::string hubName = "Preview hub";
    std::size_t maxMessageSize = 65536;
    std::size_t maxQueuedOutput = 8 * 1024 * 1024;   // per client, before it counts as behind
    std::size_t maxQueuedTotal = 256 * 1024 * 1024;  // every client's queue together
    uint32_t lagLimitMs = 30000;
    uint32_t loginTimeoutMs = 30000;
    std::size_t maxClients = FD_SETSIZE - 1;     // the listener takes a slot of the select() set
    std::vector<std::string> withheldFunctions;  // names the lookup answers with null
    Registrations registrations;
    CachedBlock menuEntries;  // every $UserCommand, sent at each login
    CachedBlock helpList;     // the bot's chat line answering !help
    std::vector<std::unique_ptr<Client>> clients;
    int32_t lastClientId = 0;  // the bot is client 0
    // Bytes and calls of SendTo while a command handler runs.
    std::size_t handlerBytesSent = 0;
    int handlerSends = 0;
};

HubState& Hub();

// Whether the cache was made from the registrations as they are (count:
// how many of its kind there are now); storing makes it so.
bool IsCurrent(const CachedBlock& cache, const Registrations& registrations, std::size_t count);
void StoreCurrent(CachedBlock& cache, const Registrations& registrations, std::size_t count, std::string bytes);

// The client of that id, or null when it is gone or on its way out.
Client* FindClient(int32_t id);
// The client past the nick check that holds this nick (until its
// connection is closed), or null.
Client* FindClientByNick(std::string_view nick);

// Queue bytes for the client, unless it is on its way out. Should the
// queues together hold more than the hub's bound, the clients furthest
// behind are dropped until they do not. May throw std::bad_alloc.
void QueueToClient(Client& client, std::string_view bytes);
void QueueBlockToClient(Client& client, const SharedBlock& block);
// Queues bytes for every client that has reached the stage.
void QueueToAll(std::string_view bytes, LoginStage atLeast);

// More than the hub's per-client bound waits for the client.
bool IsBehind(const Client& client);
