// One client's NMDC conversation with the hub: login, nick list, chat,
// private messages, quitting. Bytes in through TakeInput, bytes out in the
// client's outbox; what is to be closed is marked, never closed here, so a
// session runs the same over sockets or plain buffers.
#pragma once

#include "hub_state.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Adds a client for a connection that was just accepted, with its greeting
// ($Lock, $HubName) queued. May throw std::bad_alloc, adding nothing.
Client& AddClient(HubState& hub, ConnectionHandle connection, std::string address, uint32_t now);

// Takes bytes the client sent and handles each whole message in them, as
// long as the client is not behind; the rest waits in its inbox.
void TakeInput(HubState& hub, Client& client, std::string_view bytes, uint32_t now);
// Handles the whole messages held back while the client was behind.
void HandleWaitingMessages(HubState& hub, Client& client, uint32_t now);

// Queues an explanation and a reply as the last bytes the client gets:
// they are written, then it is closed (a refusal).
void RefuseClient(HubState& hub, Client& client, std::string_view explanation, std::string_view reply, uint32_t now);

// Does the $MyINFO changes and nick-list asks that were held for their
// clients' intervals and are due now, as far as the round has room; the
// rest wait for a later round.
void ReleaseHeldChanges(HubState& hub, uint32_t now);

// Gives every logged-in client the menu entries registered now, in place of
// those it has from this hub (after the plug-in was started again); how
// many clients it was queued for.
std::size_t SendMenusAnew(HubState& hub, uint32_t now);
