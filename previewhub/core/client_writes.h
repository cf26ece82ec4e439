// Writing what waits for a client to its connection: small pieces
// gathered into one send, a share of a round at most, and exactly what the
// connection took taken off the queue and counted as taken (a send may
// take less than it was given, and the rest goes in a later one). The
// send itself is the shell's; a test gives its own.
#pragma once

#include "client.h"
#include "hub_state.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Small pieces (a shared help list asked for many times, chat lines) go
// out gathered, one send for up to this many bytes.
constexpr std::size_t SEND_SIZE = 64 * 1024;
// What one client is sent at most in a round: however much waits for it,
// the others are served between. It is not larger when the client is
// alone: a socket handed megabytes at once holds them in its kernel, and a
// client that reads slowly would seem to take nothing for seconds.
constexpr std::size_t SHARE_OF_A_ROUND = 4 * SEND_SIZE;

enum class SendStatus {
    Sent,        // took bytes, perhaps fewer than it was given
    WouldBlock,  // its connection takes nothing more for now
    Failed,      // the connection is broken
};

struct SendResult {
    SendStatus status = SendStatus::Failed;
    std::size_t bytes = 0;
};

struct ConnectionSender {
    SendResult (*send)(void* context, ConnectionHandle connection, std::string_view bytes) = nullptr;
    void* context = nullptr;
};

// Sends what waits for the client, share bytes at most, marking it to be
// closed when its connection fails. gathered is room for SEND_SIZE bytes.
void WriteToClient(Client& client, std::vector<char>& gathered, std::size_t share, const ConnectionSender& sender);

// Clients a round writes besides those it answered. Each send is a call
// into the system, slow while thousands of others are made: with a crowd
// receiving broadcasts, a round of a send for everyone would keep the next
// from reading a probe for a long time. The next round goes on where this
// one stopped, so every client is written in its turn.
constexpr std::size_t WRITES_PER_ROUND = 256;

// Writes the clients of a round that toBeWritten tells are to be: first
// those the round answered, so a short reply to one does not wait behind
// the sends of a thousand clients' broadcasts, then othersAtMost of the
// rest (WRITES_PER_ROUND while others wait to be read).
void WriteRound(HubState& hub, bool (*toBeWritten)(const Client& client, const void* context), const void* context,
                std::vector<char>& gathered, const ConnectionSender& sender,
                std::size_t othersAtMost = WRITES_PER_ROUND);
