// What keeps the hub's output queues bounded without taking a burst the
// hub made itself (the menu entries at login, the help list, a long reply)
// for a client that does not read: a client may fall behind, but must come
// closer within each lag period; and when all the queues together pass the
// hub's bound, the clients furthest behind go first.
#pragma once

#include "hub_state.h"

#include <cstdint>

// Logs why, then closes the client's connection at once.
void DropClient(Client& client, const char* why);

// Drops the client with the most bytes waiting, telling why with cause;
// false when no client has any.
bool DropFurthestBehind(const char* cause);

// Drops the clients furthest behind while the queues hold more than the bound.
void EnforceTotalBound();

// Drops the client when it has been behind for a lag period and is no
// closer than when the period began. now is GetTickCount().
void CheckProgress(Client& client, uint32_t now);
