// A scripted NMDC client on a plain socket: the test decides every byte it
// sends and sees every byte the hub sends back.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <string>
#include <string_view>

struct RawClient {
    SOCKET socket = INVALID_SOCKET;
    std::string received;  // everything the hub sent so far
    bool closedByHub = false;

    RawClient() = default;
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;
    ~RawClient();
};

// With receiveBuffer, the socket's receive buffer is set to that many bytes
// first (a client that reads little holds little in its kernel). With from,
// the connection comes from that loopback address (127.0.0.2...), so the hub
// counts it apart from the many that come from 127.0.0.1.
bool Connect(RawClient& client, uint16_t port, int receiveBuffer = 0, const char* from = nullptr);
bool SendBytes(RawClient& client, std::string_view bytes);
// Reads until received holds text (from position from on); false after timeoutMs.
bool ReceiveUntil(RawClient& client, std::string_view text, unsigned timeoutMs, std::size_t from = 0);
// As ReceiveUntil, reading at most bytesPerRead at a time with a pause of
// pauseMs before each read: a client that reads, but slowly.
bool ReceiveSlowlyUntil(RawClient& client, std::string_view text, unsigned timeoutMs, int bytesPerRead,
                        unsigned pauseMs, std::size_t from = 0);
// Reads until the hub closes the connection; false after timeoutMs.
bool WaitUntilClosed(RawClient& client, unsigned timeoutMs);
// Closes our end; with reset, abortively (the hub sees a connection reset).
void Drop(RawClient& client, bool reset = false);

// The lock of the $Lock the hub greeted with, once it has arrived.
std::string ReceivedLock(RawClient& client, unsigned timeoutMs);

// The steps of a login, each waiting for the hub's answer.
bool SendKeyAndNick(RawClient& client, std::string_view nick);  // through $Hello
// $Version, $GetNickList, and the $MyINFO of MyInfoOf(nick, description).
bool CompleteLogin(RawClient& client, std::string_view nick, std::string_view description = "raw test client");
bool LogIn(RawClient& client, uint16_t port, std::string_view nick, std::string_view description = "raw test client");

std::string MyInfoOf(std::string_view nick, std::string_view description = "raw test client");
