// The hub's sockets: one listener, and a select() loop over every client
// connection on the calling thread, so the plug-in is only ever called
// from that one thread. The only code that closes a client's socket.
#pragma once

#include "hub_state.h"

#include <winsock2.h>

#include <cstdint>
#include <string>

// A listening socket on address:port (port 0: any free port, reported in
// boundPort), or INVALID_SOCKET after logging why not.
SOCKET OpenListener(const HubLogSink& log, const std::string& address, uint16_t port, uint16_t& boundPort);

// What the loop does between two rounds, once a round's clients are closed.
struct BetweenRounds {
    void (*run)(HubState& hub, void* context, uint32_t now) = nullptr;
    void* context = nullptr;
};

// Accepts and serves clients until a stop is requested.
void ServeClients(HubState& hub, SOCKET listener, BetweenRounds between);

// Closes every client connection (at shutdown).
void CloseAllClients(HubState& hub);
