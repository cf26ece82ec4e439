#include "connection_loop.h"

#include "bot_text.h"
#include "client_writes.h"
#include "hub_log.h"
#include "hub_round.h"
#include "start_up_failures.h"
#include "hub_stats.h"
#include "nmdc_session.h"
#include "queue_bounds.h"
#include "socket_owner.h"
#include "stop_request.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

static_assert(MOST_CLIENTS < FD_SETSIZE, "the listener takes a slot of the select() set");

// Connections taken in one round: however fast new ones come, the loop
// gets back to the clients it serves.
constexpr int ACCEPTS_PER_ROUND = 32;
// What one recv() takes.
constexpr std::size_t READ_SIZE = 16384;

SOCKET SocketOf(const Client& client)
{
    return static_cast<SOCKET>(client.connection);
}

// Tells a newcomer the hub is full and closes at once: it never gets a
// slot, so this is all it is sent.
void TurnAwayFull(const HubState& hub, SOCKET socket, const std::string& address)
{
    HubLog(hub.log, "refused a connection from %s: the hub is full (%u clients are the most it serves)",
           address.c_str(), static_cast<unsigned>(hub.options.maxClients));
    const std::string text = BotChat(hub, "This hub is full: " + std::to_string(hub.options.maxClients) +
                                              " clients are the most it serves. Try again later.") +
                             "$HubIsFull|";
    // All it is told, should its socket take it; it is closed either way.
    (void)send(socket, text.data(), static_cast<int>(text.size()), 0);
    (void)shutdown(socket, SD_SEND);
}

// Tells a newcomer its address holds all the connections the hub takes
// from one, and closes at once.
void TurnAwayAddress(HubState& hub, SOCKET socket, const std::string& address)
{
    const std::string most = std::to_string(hub.options.maxPerAddress);
    HubLog(
        hub.log,
        "refused a connection from %s: %s connections from its address are the most the hub takes (--max-per-address)",
        address.c_str(), most.c_str());
    const std::string text =
        BotChat(hub, "This hub takes " + most + " connections at most from one address. Try again later.");
    (void)send(socket, text.data(), static_cast<int>(text.size()), 0);
    (void)shutdown(socket, SD_SEND);
}

// Takes one waiting connection; false when none is waiting.
bool AcceptClient(HubState& hub, SOCKET listener, uint32_t now)
{
    sockaddr_in peer{};
    int peerSize = sizeof peer;
    // Closed here unless a client takes it over: running out of memory on
    // the way never leaves it open with no one serving it.
    SocketOwner accepted(accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerSize));
    if (accepted.socket == INVALID_SOCKET)
        return false;
    char host[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
    const std::string address = std::string(host) + ":" + std::to_string(ntohs(peer.sin_port));
    // A blocking socket would stall every client at its first full buffer.
    u_long nonBlocking = 1;
    if (ioctlsocket(accepted.socket, FIONBIO, &nonBlocking) == SOCKET_ERROR) {
        HubLog(hub.log, "refused a connection from %s: its socket could not be made non-blocking (error %d)",
               address.c_str(), WSAGetLastError());
        return true;
    }
    if (hub.clients.size() >= hub.options.maxClients) {
        TurnAwayFull(hub, accepted.socket, address);
        return true;
    }
    if (ConnectionsFrom(hub, host) >= hub.options.maxPerAddress) {
        TurnAwayAddress(hub, accepted.socket, address);
        return true;
    }
    // The room first: once the client holds the socket, nothing may fail
    // before it is in the list. (Room for every client the hub takes, made
    // once: a few kilobytes.)
    hub.clients.reserve(hub.options.maxClients);
    AddClient(hub, static_cast<ConnectionHandle>(accepted.socket), address, now);
    accepted.Release();
    return true;
}

void ReadFromClient(HubState& hub, Client& client, uint32_t now, std::size_t room)
{
    char buffer[READ_SIZE];
    int got = recv(SocketOf(client), buffer, static_cast<int>(std::min(room, sizeof buffer)), 0);
    if (got == 0) {
        MarkForClosing(client, "connection closed");
        return;
    }
    if (got == SOCKET_ERROR) {
        int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK)
            MarkForClosing(client, error == WSAECONNRESET ? "connection reset" : "connection failed");
        return;
    }
    TakeInput(hub, client, std::string_view(buffer, static_cast<std::size_t>(got)), now);
}

SendResult SendOnSocket(void*, ConnectionHandle connection, std::string_view bytes)
{
    const int sent = send(static_cast<SOCKET>(connection), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent != SOCKET_ERROR)
        return {SendStatus::Sent, static_cast<std::size_t>(sent)};
    return {WSAGetLastError() == WSAEWOULDBLOCK ? SendStatus::WouldBlock : SendStatus::Failed, 0};
}

// Where the sockets of the clients closed this round are closed.
void CloseConnections(std::vector<ConnectionHandle>& closed)
{
    for (ConnectionHandle connection : closed) {
        const SOCKET socket = static_cast<SOCKET>(connection);
        // The last bytes of a refusal go before the close. Should either
        // fail, nothing is left to do: the socket is given up either way.
        (void)shutdown(socket, SD_SEND);
        (void)closesocket(socket);
    }
    closed.clear();
}

bool HasInput(const HubState& hub, const Client& client, const fd_set& readable)
{
    return !IsLeaving(client) && !IsBehind(hub, client) &&
           (client.inbox.messagesWaiting || FD_ISSET(SocketOf(client), &readable));
}

bool IsToBeWritten(const Client& client, const void* writableSet)
{
    const fd_set& writable = *static_cast<const fd_set*>(writableSet);
    return client.closing.reason.empty() && client.outbox.queue.bytes > 0 &&
           (!client.outbox.waitsToWrite || FD_ISSET(SocketOf(client), &writable));
}

// Where this round begins: with the client that waited first for room in
// the last one.
std::size_t FirstToServe(const HubState& hub)
{
    for (std::size_t i = 0; i < hub.clients.size(); ++i)
        if (hub.clients[i]->id == hub.delivery.resumeAt)
            return i;
    return 0;
}

// One pass of the loop over what select() found.
void ServeRound(HubState& hub, SOCKET listener, const fd_set& readable, const fd_set& writable, uint32_t now,
                std::vector<char>& gathered)
{
    if (FD_ISSET(listener, &readable))
        for (int accepted = 0; accepted < ACCEPTS_PER_ROUND && AcceptClient(hub, listener, now); ++accepted) {
        }
    int withInput = 0;
    for (const auto& client : hub.clients)
        withInput += HasInput(hub, *client, readable);
    BeginRound(hub.delivery, withInput);
    // Index loops: handling a message never adds a client or removes one.
    const std::size_t count = hub.clients.size();
    const std::size_t first = FirstToServe(hub);
    for (std::size_t served = 0; served < count; ++served) {
        Client& client = *hub.clients[(first + served) % count];
        if (!HasInput(hub, client, readable))
            continue;
        if (RoundSpent(hub.delivery))
            NoteDeferred(hub.delivery, client.id);
        else if (client.inbox.messagesWaiting)
            HandleWaitingMessages(hub, client, now);
        else if (const std::size_t room = RoomToRead(hub, client, READ_SIZE); room > 0)
            ReadFromClient(hub, client, now, room);
    }
    // A client whose bytes waited for select() is written when its socket
    // takes more, so one that does not read costs the round nothing; bytes
    // queued this round go out at once, answers first, and a bounded number
    // of the others' (WriteRound), the rest in the next round.
    WriteRound(hub, IsToBeWritten, &writable, gathered, ConnectionSender{SendOnSocket, nullptr});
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

void ServeClients(HubState& hub, SOCKET listener)
{
    std::vector<ConnectionHandle> closed;
    // Room for a round's closes, made once, so closing never needs memory.
    closed.reserve(hub.options.maxClients + 1);
    std::vector<char> gathered(SEND_SIZE);
    while (!StopRequested()) {
        fd_set readable;
        fd_set writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_SET(listener, &readable);
        // Short, so a stop request is seen quickly; none when messages wait.
        timeval wait{0, 200 * 1000};
        for (auto& client : hub.clients) {
            const bool held = IsLeaving(*client) || IsBehind(hub, *client);
            if (!held && client->inbox.messagesWaiting)
                wait.tv_usec = 0;
            else if (!held && RoomToRead(hub, *client, READ_SIZE) > 0)
                FD_SET(SocketOf(*client), &readable);  // one it would not read must not wake the loop
            client->outbox.waitsToWrite = client->outbox.queue.bytes > 0;
            if (client->outbox.waitsToWrite)
                FD_SET(SocketOf(*client), &writable);
        }
        if (select(0, &readable, &writable, nullptr, &wait) == SOCKET_ERROR) {
            HubLog(hub.log, "select failed (error %d)", WSAGetLastError());
            Sleep(100);
            continue;
        }
        const uint32_t now = GetTickCount();
        try {
            ServeRound(hub, listener, readable, writable, now, gathered);
        } catch (const std::bad_alloc&) {
            HubLog(hub.log, "the hub ran out of memory in a round; it goes on with the next");
        }
        try {
            EndRound(hub, now, closed);
        } catch (const std::bad_alloc&) {
            HubLog(hub.log, "the hub ran out of memory closing clients; it goes on with the next round");
        }
        CloseConnections(closed);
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
