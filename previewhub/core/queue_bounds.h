// What keeps the bytes the hub holds for its clients bounded, without
// letting one client's slowness cost another its replies. Queuing only
// appends, or refuses and marks: nothing here closes a connection.
//
// - A client may fall behind (more than --max-queue waits for it), but must
//   come closer within each --max-lag period.
// - Every byte held for clients, input and output, counts in one total
//   (--max-queued-total). What would take it over is not delivered, for the
//   client it is for, which the bot tells why; a refused client that then
//   takes nothing for a --max-lag period is dropped. A client that would
//   have little waiting with the new bytes may use the last eighth of the
//   bound, so that one that reads gets its replies while others that do
//   not hold the rest; past a lag period at the bound the largest holders
//   are dropped (eviction.h).
// - Reaching the bound pauses no one: a client that holds almost nothing
//   is still read a little and answered a little past it, its greeting
//   and the bot's lines among that (OVER_BOUND_REPLY, OVER_BOUND_READ for
//   each client: the README's margin).
// - What is larger than the whole bound can never be delivered.
// Delivery (delivery.h) decides each of these; here the protocol tells the
// client, logs and drops.
#pragma once

#include "hub_state.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Queues bytes for the client, or refuses them (see above); what says what
// they are in the bot's line and the log ("a reply", "a message").
QueueResult QueueToClient(HubState& hub, Client& client, std::string_view bytes, uint32_t now,
                          std::string_view what = "a message");
QueueResult QueueBlockToClient(HubState& hub, Client& client, const SharedBlock& block, uint32_t now,
                               std::string_view what = "a message");
// Queues a block that is yet to be made, of size bytes: make is called
// only once it fits (what would not fit is never made).
QueueResult QueueNewBlock(HubState& hub, Client& client, std::size_t size, const std::function<SharedBlock()>& make,
                          uint32_t now, std::string_view what);
// Queues bytes for every client that has reached the stage.
void QueueToAll(HubState& hub, std::string_view bytes, LoginStage atLeast, uint32_t now);

// Why the last refusal of this kind happened, for a log line.
std::string RefusalReason(const HubState& hub, QueueResult result, std::size_t bytes);

// More than --max-queue waits for the client: nothing more is read from it.
bool IsBehind(const HubState& hub, const Client& client);

// How much may be read from the client now, at most size: all of it when
// it fits the bound, a little for a client that holds almost nothing.
std::size_t RoomToRead(const HubState& hub, const Client& client, std::size_t size);

// Drops the client when it has been behind, or refused, for a lag period
// and has not come closer, or when its unfinished message is older than a
// lag period.
void CheckProgress(HubState& hub, Client& client, uint32_t now);
