// The hub at its bound drops clients rather than pause everyone: what it
// refuses for its bound starts a period at the bound; a lag period later,
// while what it refused would still not fit, the clients holding the most
// bytes they are not taking are dropped, the largest first, until it would
// (as a server with a limit on all its clients' memory drops its largest
// client). One that holds little, or takes what it holds, is never dropped
// for it. A block held by several queues counts as a share for each, so a
// broadcast is counted once among its holders.
#pragma once

#include "hub_state.h"

#include <cstddef>
#include <cstdint>

// A refusal for the bound of cost bytes.
void NotePressure(HubState& hub, std::size_t cost, uint32_t now);

// What the client holds that it has not taken: each unwritten piece, a
// block queued for several shared among them.
std::size_t HeldFor(const HubState& hub, const Client& client);

// At the end of a round: once what was refused would fit, the period at
// the bound ends; after a lag period at it, drops the largest holders of
// what they do not take until it would.
void EvictLargestHolders(HubState& hub, uint32_t now);
