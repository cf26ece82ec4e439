// The end of each round of the connection loop, the one place clients are
// closed: refusals that have been written, logins not finished in time,
// clients that fell behind, and whatever was marked during the round; and
// where the next round's work begins.
#pragma once

#include "hub_state.h"

#include <cstdint>
#include <vector>

// Closes every client that is to go now: logs it, frees its buffers, tells
// the others it left and removes it. The connections of the closed clients
// are added to closed, for the caller to close their sockets.
void EndRound(HubState& hub, uint32_t now, std::vector<ConnectionHandle>& closed);

// Closes every client (at shutdown), telling nobody.
void CloseEveryClient(HubState& hub, std::vector<ConnectionHandle>& closed);
