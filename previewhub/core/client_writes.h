// A round's writes as the protocol runs them: delivery (WriteOutbox,
// WriteOutboxes) decides what goes to whom and sends it; here a client
// whose connection failed while sending is marked to be closed.
#pragma once

#include "client.h"
#include "hub_state.h"

#include <cstddef>
#include <vector>

// Sends what waits for the client, share bytes at most, marking it to be
// closed when its connection fails. gathered is room for SEND_SIZE bytes.
void WriteToClient(Client& client, std::vector<char>& gathered, std::size_t share, const ConnectionSender& sender);

// Writes the clients of a round that toBeWritten tells are to be (see
// WriteOutboxes): those it answered first, then othersAtMost of the rest
// (WRITES_PER_ROUND while others wait to be read).
void WriteRound(HubState& hub, bool (*toBeWritten)(const Client& client, const void* context), const void* context,
                std::vector<char>& gathered, const ConnectionSender& sender,
                std::size_t othersAtMost = WRITES_PER_ROUND);
