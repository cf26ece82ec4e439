// One round of the connection loop, as plain code: which newcomers are
// taken and which turned away, which clients are read and in what order,
// which are written, and what the next wait is for. The system side (the
// listener, each connection's socket, what select() found) is the shell's,
// reached through RoundConnections; the session harness gives its own.
#pragma once

#include "client_writes.h"
#include "hub_state.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Connections taken in one round: however fast new ones come, the loop
// gets back to the clients it serves.
constexpr int ACCEPTS_PER_ROUND = 32;
// What one read takes, and how many reads a client has in a round.
constexpr std::size_t READ_SIZE = 16384;
constexpr int READS_PER_ROUND = 16;

enum class AcceptStatus {
    None,    // nobody waits to be taken
    Failed,  // one was, and is closed already (the shell logged why)
    Taken,   // the round holds it now: it becomes a client or is closed
};

enum class ReadStatus {
    Got,         // bytes, perhaps fewer than there was room for
    WouldBlock,  // nothing to read for now
    Closed,      // the client closed its end
    Reset,
    Failed,
};

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::size_t bytes = 0;
};

// The system calls a round makes, on what the last wait found.
struct RoundConnections {
    void* context = nullptr;
    // Whether a newcomer may wait on the listener.
    bool (*listenerReady)(void* context) = nullptr;
    // Takes one waiting connection and its address ("a.b.c.d:port").
    AcceptStatus (*accept)(void* context, ConnectionHandle& connection, std::string& address) = nullptr;
    // Sends these last words, perhaps none, then closes: a newcomer that
    // gets no client.
    void (*close)(void* context, ConnectionHandle connection, std::string_view lastWords) = nullptr;
    bool (*readable)(void* context, ConnectionHandle connection) = nullptr;
    bool (*writable)(void* context, ConnectionHandle connection) = nullptr;
    ReadResult (*read)(void* context, ConnectionHandle connection, char* buffer, std::size_t room) = nullptr;
    SendResult (*send)(void* context, ConnectionHandle connection, std::string_view bytes) = nullptr;
};

// What the next wait is for, for one client: its socket to be read (one it
// would not read must not wake the loop), to take bytes, or no wait at all
// while its whole messages wait to be handled (not while they wait for its
// chat allowance). Notes for the round whether it waited to write.
struct SocketWait {
    bool read = false;
    bool write = false;
    bool handleNow = false;
};
SocketWait WaitFor(const HubState& hub, Client& client, uint32_t now);

// Takes newcomers, reads and handles every client with input (within the
// round's budget, from the one that waited first in the last round), then
// writes: those it answered first, then the others' in turn, a bounded
// number of them while anyone had input, all of them when nobody had.
void ServeRound(HubState& hub, const RoundConnections& connections, uint32_t now, std::vector<char>& gathered);

// The round and its end (hub_round.h), each going on past a failed
// allocation; the connections of the clients it closed are added to
// closed, for the caller to close their sockets. gathered is room for
// SEND_SIZE bytes.
void RunRound(HubState& hub, const RoundConnections& connections, uint32_t now, std::vector<char>& gathered,
              std::vector<ConnectionHandle>& closed);
