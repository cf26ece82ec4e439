// The hub's bound as the protocol runs it: delivery (NotePressure,
// ChooseEvictions) decides which clients the hub at its bound drops; here
// they are dropped, each with a log line saying why.
#pragma once

#include "hub_state.h"

#include <cstddef>
#include <cstdint>

// A refusal for the bound of cost bytes.
void NotePressure(HubState& hub, std::size_t cost, uint32_t now);

// What the client holds that it has not taken: each unwritten piece, a
// block queued for several shared among them.
std::size_t HeldFor(const HubState& hub, const Client& client);

// At the end of a round: drops the clients delivery chooses at the bound.
void EvictLargestHolders(HubState& hub, uint32_t now);
