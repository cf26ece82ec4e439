#include "connection_loop.h"

#include "hub_log.h"
#include "hub_round.h"
#include "hub_stats.h"
#include "serve_round.h"
#include "socket_owner.h"
#include "start_up_failures.h"
#include "stop_request.h"

#include <ws2tcpip.h>

#include <utility>
#include <vector>

namespace {

static_assert(MOST_CLIENTS < FD_SETSIZE, "the listener takes a slot of the select() set");

// What the kernel holds for one client's connection besides the hub's own
// queue (Windows' default grows to megabytes for a client that reads
// slowly): a few megabytes for every client the hub serves together.
constexpr int CLIENT_SEND_BUFFER = 64 * 1024;

SOCKET SocketOf(ConnectionHandle connection)
{
    return static_cast<SOCKET>(connection);
}

// What the last select() found, for the round's calls.
struct Waited {
    const HubState* hub;
    SOCKET listener;
    fd_set readable;
    fd_set writable;
};

bool ListenerReady(void* context)
{
    const Waited& waited = *static_cast<const Waited*>(context);
    return FD_ISSET(waited.listener, &waited.readable);
}

AcceptStatus AcceptConnection(void* context, ConnectionHandle& connection, std::string& address)
{
    const Waited& waited = *static_cast<const Waited*>(context);
    sockaddr_in peer{};
    int peerSize = sizeof peer;
    // Closed here unless the round takes it over: running out of memory on
    // the way never leaves it open with no one serving it.
    SocketOwner accepted(accept(waited.listener, reinterpret_cast<sockaddr*>(&peer), &peerSize));
    if (accepted.socket == INVALID_SOCKET)
        return AcceptStatus::None;
    char host[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
    address = std::string(host) + ":" + std::to_string(ntohs(peer.sin_port));
    // A blocking socket would stall every client at its first full buffer.
    u_long nonBlocking = 1;
    if (ioctlsocket(accepted.socket, FIONBIO, &nonBlocking) == SOCKET_ERROR) {
        HubLog(waited.hub->log, "refused a connection from %s: its socket could not be made non-blocking (error %d)",
               address.c_str(), WSAGetLastError());
        return AcceptStatus::Failed;
    }
    // Should the system refuse a smaller buffer, the client is served with
    // its default one.
    (void)setsockopt(accepted.socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&CLIENT_SEND_BUFFER),
                     sizeof CLIENT_SEND_BUFFER);
    connection = static_cast<ConnectionHandle>(accepted.Release());
    return AcceptStatus::Taken;
}

void CloseConnection(void*, ConnectionHandle connection, std::string_view lastWords)
{
    const SOCKET socket = SocketOf(connection);
    // The last words go before the close, should the socket take them.
    // Should anything fail, nothing is left to do: the socket is given up
    // either way.
    if (!lastWords.empty())
        (void)send(socket, lastWords.data(), static_cast<int>(lastWords.size()), 0);
    (void)shutdown(socket, SD_SEND);
    (void)closesocket(socket);
}

bool Readable(void* context, ConnectionHandle connection)
{
    return FD_ISSET(SocketOf(connection), &static_cast<const Waited*>(context)->readable);
}

bool Writable(void* context, ConnectionHandle connection)
{
    return FD_ISSET(SocketOf(connection), &static_cast<const Waited*>(context)->writable);
}

ReadResult ReadConnection(void*, ConnectionHandle connection, char* buffer, std::size_t room)
{
    const int got = recv(SocketOf(connection), buffer, static_cast<int>(room), 0);
    if (got == 0)
        return {ReadStatus::Closed, 0};
    if (got != SOCKET_ERROR)
        return {ReadStatus::Got, static_cast<std::size_t>(got)};
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK)
        return {ReadStatus::WouldBlock, 0};
    return {error == WSAECONNRESET ? ReadStatus::Reset : ReadStatus::Failed, 0};
}

SendResult SendOnSocket(void*, ConnectionHandle connection, std::string_view bytes)
{
    const int sent = send(SocketOf(connection), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent != SOCKET_ERROR)
        return {SendStatus::Sent, static_cast<std::size_t>(sent)};
    return {WSAGetLastError() == WSAEWOULDBLOCK ? SendStatus::WouldBlock : SendStatus::Failed, 0};
}

// Where the sockets of the clients closed this round are closed.
void CloseConnections(std::vector<ConnectionHandle>& closed)
{
    for (ConnectionHandle connection : closed)
        CloseConnection(nullptr, connection, {});
    closed.clear();
}

}  // namespace

SOCKET OpenListener(const HubLogSink& log, const std::string& address, uint16_t port, uint16_t& boundPort)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        HubLog(log, "\"%s\" is not an IPv4 address", address.c_str());
        return INVALID_SOCKET;
    }
    SocketOwner listener(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (listener.socket == INVALID_SOCKET) {
        HubLog(log, "could not create a socket (error %d)", WSAGetLastError());
        return INVALID_SOCKET;
    }
    // Another program on the same port must make us fail, not share it.
    BOOL exclusive = TRUE;
    if (setsockopt(listener.socket, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
                   sizeof exclusive) == SOCKET_ERROR) {
        HubLog(log, "could not keep %s:%u to this hub alone (error %d)", address.c_str(), port, WSAGetLastError());
        return INVALID_SOCKET;
    }
    if (bind(listener.socket, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
        listen(listener.socket, SOMAXCONN) == SOCKET_ERROR) {
        HubLog(log, "%s", ListenFailure(address, port, WSAGetLastError()).c_str());
        return INVALID_SOCKET;
    }
    sockaddr_in bound{};
    int boundSize = sizeof bound;
    if (getsockname(listener.socket, reinterpret_cast<sockaddr*>(&bound), &boundSize) == SOCKET_ERROR) {
        HubLog(log, "could not learn the port listened on (error %d)", WSAGetLastError());
        return INVALID_SOCKET;
    }
    u_long nonBlocking = 1;
    if (ioctlsocket(listener.socket, FIONBIO, &nonBlocking) == SOCKET_ERROR) {
        HubLog(log, "could not make the listening socket non-blocking (error %d)", WSAGetLastError());
        return INVALID_SOCKET;
    }
    boundPort = ntohs(bound.sin_port);
    return listener.Release();
}

void ServeClients(HubState& hub, SOCKET listener, BetweenRounds between)
{
    std::vector<ConnectionHandle> closed;
    // Room for a round's closes, made once, so closing never needs memory.
    closed.reserve(hub.options.maxClients + 1);
    std::vector<char> gathered(SEND_SIZE);
    Waited waited{&hub, listener, {}, {}};
    const RoundConnections connections{&waited,  ListenerReady, AcceptConnection, CloseConnection,
                                       Readable, Writable,      ReadConnection,   SendOnSocket};
    while (!StopRequested()) {
        FD_ZERO(&waited.readable);
        FD_ZERO(&waited.writable);
        FD_SET(listener, &waited.readable);
        // Short, so a stop request is seen quickly; none when messages wait.
        timeval wait{0, 200 * 1000};
        const uint32_t now = GetTickCount();
        for (auto& client : hub.clients) {
            const SocketWait wants = WaitFor(hub, *client, now);
            if (wants.handleNow)
                wait.tv_usec = 0;
            if (wants.read)
                FD_SET(SocketOf(client->connection), &waited.readable);
            if (wants.write)
                FD_SET(SocketOf(client->connection), &waited.writable);
        }
        if (select(0, &waited.readable, &waited.writable, nullptr, &wait) == SOCKET_ERROR) {
            HubLog(hub.log, "select failed (error %d)", WSAGetLastError());
            Sleep(100);
            continue;
        }
        RunRound(hub, connections, GetTickCount(), gathered, closed);
        CloseConnections(closed);
        if (between.run)
            between.run(hub, between.context, GetTickCount());
        if (TakeStatsRequest())
            LogHubStats(hub);
    }
}

void CloseAllClients(HubState& hub)
{
    std::vector<ConnectionHandle> closed;
    closed.reserve(hub.clients.size());
    CloseEveryClient(hub, closed);
    CloseConnections(closed);
}
