// A round's writing of one client's queue, as the connection loop does it
// through its socket: small pieces (a shared help list asked for many
// times, chat lines) gathered into one send, every send SEND_SIZE bytes at
// most, and SHARE_OF_A_ROUND bytes at most a round however much waits, so
// the others are served between. The share does not grow when the client is
// alone: a socket handed megabytes at once holds them in its kernel, and a
// client that reads slowly would seem to take nothing for seconds. Only
// what the socket took is taken off the queue.
#pragma once

#include "client.h"

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

constexpr std::size_t SEND_SIZE = 64 * 1024;
constexpr std::size_t SHARE_OF_A_ROUND = 4 * SEND_SIZE;

// What one send did: the bytes the socket took (fewer than it was given:
// it holds no more for now), or that the connection failed.
struct SendOutcome {
    std::size_t taken = 0;
    bool failed = false;
};
using SendFunction = std::function<SendOutcome(std::string_view bytes)>;

// Sends the round's share of the queue; false when a send failed. gathered
// is SEND_SIZE bytes of room, made once by the caller.
bool WriteShareOfRound(ClientOutbox& outbox, std::vector<char>& gathered, const SendFunction& send);
