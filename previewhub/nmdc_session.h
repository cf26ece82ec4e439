// One client's NMDC conversation with the hub: login, nick list, chat,
// private messages, quitting.
#pragma once

#include "hub_state.h"

#include <string_view>

// Queues the greeting ($Lock, $HubName) for a client that just connected.
void GreetClient(Client& client);

// Handles one complete message (without its "|").
void HandleClientMessage(Client& client, std::string_view message);

// Writes what is queued for the client, then closes it (a refusal).
void RefuseClient(Client& client, std::string_view explanation, std::string_view reply);

// Closes the client's connection now: logs why, tells the others it left.
void CloseClient(Client& client, const char* reason);
