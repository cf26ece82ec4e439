// A connected client, made of parts each with its own state and rules: what
// it sent (inbox), what waits for it (outbox), whether it keeps up with
// that (pace) and whether it is on its way out (closing). Rules that weigh
// one client against the hub's bounds are in queue_bounds.h.
#pragma once

#include "output_queue.h"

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

// The connection loop's handle of a client's socket; protocol code only
// carries it.
using ConnectionHandle = uintptr_t;
constexpr ConnectionHandle NO_CONNECTION = ~ConnectionHandle{0};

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

// Bytes not yet written to the socket, and what it took. Refused: bytes for
// it were not delivered since refusedSince, for the hub's bound; it must
// take some within each lag period to stay.
struct ClientOutbox {
    OutputQueue queue;
    bool waitsToWrite = false;  // the loop's last select() waited for its socket to take bytes
    uint64_t bytesWritten = 0;
    bool refused = false;
    uint32_t refusedSince = 0;
    uint64_t writtenAtRefusal = 0;
    uint64_t writtenAtPressure = 0;  // what it had taken when the hub's last period at its bound began
    bool answered = false;           // what it sent this round queued bytes for it: written first

    explicit ClientOutbox(HeldOutput& held) : queue(held) {}
};

// Takes what the socket took off the queue and counts it as taken: what
// the pace and refusal checks see as progress.
void TakeWritten(ClientOutbox& outbox, std::size_t written);

// Behind: more than --max-queue waits for it. It must come closer within
// each lag period to stay; meanwhile nothing more is read from it.
struct ClientPace {
    bool behind = false;
    uint32_t behindSince = 0;
    std::size_t queuedAtMark = 0;  // what waited for it at behindSince
    uint64_t writtenAtMark = 0;    // what it had taken at behindSince
    // Its rates (hub_pace.h): a $MyINFO change and a nick-list ask an
    // interval; what comes sooner is held.
    bool myInfoRelayed = false;  // the first is relayed at once
    uint32_t myInfoAt = 0;       // when its last change was relayed
    std::string heldMyInfo;      // a change that came too soon, with its "|"
    bool nickListSent = false;
    uint32_t nickListAt = 0;
    bool nickListHeld = false;
    bool toldTooFast = false;  // the log's line about what it replaced, once
};

// Starts a lag period from what waits and what was taken now.
void MarkPace(ClientPace& pace, const ClientOutbox& outbox, uint32_t now);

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
