/*
 * Plays one client of the hub over a blocking TCP socket to 127.0.0.1. All reading goes through
 * ReadSome, which appends to received and sets closedByHub; nothing is removed from received, so
 * the waiting functions search that growing text and take an offset to skip what came earlier. A
 * login has to run in order, as LogIn does it: connect, answer the lock with a key and a nick,
 * then send the client's info and wait for it to come back.
 */
#include "raw_client.h"

#include "lock_key.h"

#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>

namespace {

bool StartWinsock()
{
    // Winsock is started once per process, on the first call; later calls return that first
    // result, a failure included.
    static bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// One read of what is there within waitMs, at most limit bytes; false when the hub closed.
bool ReadSome(RawClient& client, unsigned waitMs, int limit = 65536)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(client.socket, &readable);
    timeval wait{static_cast<long>(waitMs / 1000), static_cast<long>(waitMs % 1000) * 1000};
    // Silence is not a close: a timeout, or a failed select, returns true, and the caller's own
    // time limit ends the wait.
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
        return true;
    char buffer[65536];
    int got = recv(client.socket, buffer, std::min<int>(limit, sizeof buffer), 0);
    // Zero is an orderly close and a negative result an error such as a reset; both count as
    // closed by the hub.
    if (got <= 0) {
        client.closedByHub = true;
        return false;
    }
    client.received.append(buffer, static_cast<std::size_t>(got));
    return true;
}

}  // namespace

RawClient::~RawClient()
{
    if (socket != INVALID_SOCKET)
        closesocket(socket);
}

bool Connect(RawClient& client, uint16_t port, int receiveBuffer, const char* from)
{
    if (!StartWinsock())
        return false;
    client.socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (client.socket == INVALID_SOCKET)
        return false;
    // Set before connecting, so that the window offered to the hub is small from the handshake on.
    // Zero keeps the system's default.
    if (receiveBuffer > 0 && setsockopt(client.socket, SOL_SOCKET, SO_RCVBUF,
                                        reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer) != 0)
        return false;
    if (from != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, from, &local.sin_addr) != 1 ||
            bind(client.socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            return false;
    }
    sockaddr_in hub{};
    hub.sin_family = AF_INET;
    hub.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &hub.sin_addr);
    return connect(client.socket, reinterpret_cast<sockaddr*>(&hub), sizeof hub) == 0;
}

bool SendBytes(RawClient& client, std::string_view bytes)
{
    while (!bytes.empty()) {
        int sent = send(client.socket, bytes.data(), static_cast<int>(bytes.size()), 0);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

bool ReceiveUntil(RawClient& client, std::string_view text, unsigned timeoutMs, std::size_t from)
{
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    DWORD start = GetTickCount();
    while (client.received.find(text, from) == std::string::npos) {
        if (client.closedByHub || GetTickCount() - start > timeoutMs)
            return false;
        ReadSome(client, 100);
    }
    return true;
}

bool ReceiveSlowlyUntil(RawClient& client, std::string_view text, unsigned timeoutMs, int bytesPerRead,
                        unsigned pauseMs, std::size_t from)
{
    DWORD start = GetTickCount();
    // Only what came since the last look can complete the text.
    std::size_t searched = from;
    while (client.received.find(text, searched) == std::string::npos) {
        if (client.closedByHub || GetTickCount() - start > timeoutMs)
            return false;
        // Steps back by the length of the text, since its first part may have come already: with
        // 1000 bytes received and a text of 5, the next search starts at 995, but not before from.
        searched = std::max(from, client.received.size() >= text.size() ? client.received.size() - text.size() : 0);
        Sleep(pauseMs);
        ReadSome(client, 100, bytesPerRead);
    }
    return true;
}

bool WaitUntilClosed(RawClient& client, unsigned timeoutMs)
{
    DWORD start = GetTickCount();
    while (!client.closedByHub) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        ReadSome(client, 100);
    }
    return true;
}

void Drop(RawClient& client, bool reset)
{
    if (reset) {
        // Lingering on with a time of zero makes closesocket reset the connection and discard
        // unsent data.
        linger abortive{1, 0};
        setsockopt(client.socket, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof abortive);
    }
    closesocket(client.socket);
    // Keeps the destructor from closing the same handle again.
    client.socket = INVALID_SOCKET;
}

std::string ReceivedLock(RawClient& client, unsigned timeoutMs)
{
    // " Pk=" follows the lock, so once it is here the lock has arrived whole.
    if (!ReceiveUntil(client, " Pk=", timeoutMs))
        return {};
    std::size_t start = client.received.find("$Lock ");
    if (start == std::string::npos)
        return {};
    start += 6;
    return client.received.substr(start, client.received.find(' ', start) - start);
}

// Each step of a login may wait this long: the answer ends the wait, so
// only a hub that never answers costs it, and a machine busy with other
// test programs can hold a hub back for seconds.
constexpr unsigned LOGIN_STEP_MS = 30000;

bool SendKeyAndNick(RawClient& client, std::string_view nick)
{
    std::string lock = ReceivedLock(client, LOGIN_STEP_MS);
    return !lock.empty() &&
           SendBytes(client, "$Supports UserCommand NoGetINFO NoHello|$Key " + KeyFromLock(lock) + "|$ValidateNick " +
                                 std::string(nick) + "|") &&
           ReceiveUntil(client, "$Hello " + std::string(nick) + "|", LOGIN_STEP_MS);
}

bool CompleteLogin(RawClient& client, std::string_view nick, std::string_view description)
{
    std::string info = MyInfoOf(nick, description);
    // Taken before sending, so that an equal $MyINFO received earlier does not pass for the hub's
    // answer to this one.
    std::size_t before = client.received.size();
    return SendBytes(client, "$Version 1,0091|$GetNickList|" + info) &&
           ReceiveUntil(client, info, LOGIN_STEP_MS, before);
}

bool LogIn(RawClient& client, uint16_t port, std::string_view nick, std::string_view description)
{
    return Connect(client, port) && SendKeyAndNick(client, nick) && CompleteLogin(client, nick, description);
}

std::string MyInfoOf(std::string_view nick, std::string_view description)
{
    return "$MyINFO $ALL " + std::string(nick) + " " + std::string(description) + "$ $LAN(T3)\x01$$0$|";
}
