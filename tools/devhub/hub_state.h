// The hub's one process-wide state: its settings, what the plug-in has
// registered, and the connected clients. The plug-in's calls into the host
// carry no context, so they reach it through Hub(). Only the thread that
// runs the connection loop touches it.
#pragma once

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
    std::string myInfo;   // the last $MyINFO, with its "|"
    std::string inbox;    // bytes of an unfinished message
    std::string outbox;   // bytes not yet written to the socket
    bool closing = false; // write what is queued, then close
    uint32_t closingSince = 0;
    bool gone = false;    // closed; removed after this round of the loop
};

struct HubState {
    std::string botNick = "Bot";
    std::string hubName = "Development hub";
    std::size_t maxMessageSize = 65536;
    std::size_t maxQueuedOutput = 8 * 1024 * 1024;
    std::vector<std::string> withheldFunctions;  // names the lookup answers with null
    Registrations registrations;
    std::vector<std::unique_ptr<Client>> clients;
    int32_t lastClientId = 0;  // the bot is client 0
    // Bytes and calls of SendTo while a command handler runs.
    std::size_t handlerBytesSent = 0;
    int handlerSends = 0;
};

HubState& Hub();

// The client of that id, or null when it is gone or on its way out.
Client* FindClient(int32_t id);
// The client past the nick check that holds this nick (until its
// connection is closed), or null.
Client* FindClientByNick(std::string_view nick);

// Queues bytes for the client, unless it is on its way out; a client whose
// queue grows past the bound (it does not read) is dropped.
void QueueToClient(Client& client, std::string_view bytes);
// Queues bytes for every client that has reached the stage.
void QueueToAll(std::string_view bytes, LoginStage atLeast);
