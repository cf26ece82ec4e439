// A connected client, made of parts each with its own state and rules: what
// it sent (inbox), what waits for it (outbox) and whether it keeps up with
// that (pace), both delivery's (delivery/delivery.h), and whether it is on
// its way out (closing). Rules that weigh one client against the hub's
// bounds are in queue_bounds.h.
#pragma once

#include "delivery/delivery.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class LoginStage {
    AwaitingKey,   // $Lock sent
    AwaitingNick,  // right $Key received
    Validated,     // $Hello sent, no $MyINFO yet
    LoggedIn,      // $MyINFO received: in the nick list of everyone
};

// Bytes received and not yet handled, as whole messages ending in "|" and
// an unfinished one. Its memory counts in the hub's total (RecountInbox);
// an unfinished message must end within a lag period.
struct ClientInbox {
    std::string bytes;
    std::size_t counted = 0;       // its memory as counted in HubState::inputBytes
    std::size_t searchedTo = 0;    // no "|" in bytes before this
    uint32_t unfinishedSince = 0;  // when its unfinished message began
    bool messagesWaiting = false;  // holds a whole message, held back while the client is behind or had its share
};

// On its way out. A refused client is written what is queued (its last
// words), then closed, or closed after a grace period; any other close is
// marked with a reason and done by the loop at the end of the round, the
// one place clients are closed.
struct ClientClosing {
    bool refusing = false;  // write what is queued, then close
    uint32_t refusingSince = 0;
    std::string reason;        // not empty: closed by the loop at the end of this round
    bool closed = false;       // closed at the end of this round, not yet removed
    bool quitPending = false;  // its $Quit is yet to be queued for the others
};

struct Client {
    int32_t id = 0;
    ConnectionHandle connection = NO_CONNECTION;
    std::string address;  // "a.b.c.d:port"
    uint32_t connectedAt = 0;
    LoginStage stage = LoginStage::AwaitingKey;
    std::string lock;
    std::string nick;
    std::string myInfo;             // the last $MyINFO, with its "|"
    std::size_t myInfoCounted = 0;  // its memory and its held change's, as counted in HubState::inputBytes
    ClientInbox inbox;
    ClientOutbox outbox;
    ClientPace pace;
    ClientClosing closing;

    // Its output counts in held.
    explicit Client(HeldOutput& held) : outbox(held) {}
};

// On its way out: refused, or marked to be closed this round.
bool IsLeaving(const Client& client);

// Marks the client to be closed at the end of the round, with the reason
// its logout line gives; the first reason given stays. It never fails: out
// of memory, the reason is "closed".
void MarkForClosing(Client& client, std::string_view reason);

// Refused: what is queued for it now is the last it gets.
void StartRefusing(Client& client, uint32_t now);
