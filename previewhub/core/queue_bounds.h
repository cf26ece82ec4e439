// What keeps the bytes the hub holds for its clients bounded, without
// letting one client's slowness cost another its replies. Queuing only
// appends, or refuses and marks: nothing here closes a connection.
//
// - A client may fall behind (more than --max-queue waits for it), but must
//   come closer within each --max-lag period.
// - Every byte held for clients, input and output, counts in one total
//   (--max-queued-total). What would take it over is not delivered, for the
//   client it is for, which the bot tells why; a refused client that then
//   takes nothing for a --max-lag period is dropped. A client with little
//   waiting may use the last eighth of the bound, so that one that reads
//   gets its replies while others that do not hold the rest.
// - What is larger than the whole bound can never be delivered.
#pragma once

#include "hub_state.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class QueueResult {
    Queued,
    Leaving,      // the client is on its way out: it gets nothing more
    OverTotal,    // not now: the hub holds too much for its clients
    NeverFits,    // larger than the bound on everything the hub holds
    OutOfMemory,  // the hub could not hold it; the client is marked to be dropped
};

// Queues bytes for the client, or refuses them (see above); what says what
// they are in the bot's line and the log ("a reply", "a message").
QueueResult QueueToClient(HubState& hub, Client& client, std::string_view bytes, uint32_t now,
                          std::string_view what = "a message");
QueueResult QueueBlockToClient(HubState& hub, Client& client, const SharedBlock& block, uint32_t now,
                               std::string_view what = "a message");
// Queues bytes for every client that has reached the stage.
void QueueToAll(HubState& hub, std::string_view bytes, LoginStage atLeast, uint32_t now);

// Why the last refusal of this kind happened, for a log line.
std::string RefusalReason(const HubState& hub, QueueResult result, std::size_t bytes);

// Logs why, then marks the client to be closed at the end of the round.
// Allocates nothing, so that a client is dropped also when memory has run
// out: a client left unmarked would be read on after its inbox was freed.
void DropClient(const HubState& hub, Client& client, std::string_view why);

// More than --max-queue waits for the client: nothing more is read from it.
bool IsBehind(const HubState& hub, const Client& client);

// Whether another read of size bytes fits the bound.
bool RoomToRead(const HubState& hub, std::size_t size);

// Drops the client when it has been behind, or refused, for a lag period
// and has not come closer, or when its unfinished message is older than a
// lag period.
void CheckProgress(HubState& hub, Client& client, uint32_t now);
