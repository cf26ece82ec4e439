#include "connection_loop.h"

#include "command_dispatch.h"
#include "hub_log.h"
#include "start_up_failures.h"
#include "hub_state.h"
#include "hub_stats.h"
#include "nmdc_session.h"
#include "nmdc_text.h"
#include "queue_bounds.h"
#include "socket_owner.h"
#include "stop_request.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

// A refused client that does not take its last messages is cut off after this.
constexpr DWORD CLOSING_GRACE_MS = 5000;
// Connections taken in one round: however fast new ones come, the loop
// gets back to the clients it serves.
constexpr int ACCEPTS_PER_ROUND = 32;

// Tells a newcomer the hub is full and closes at once: it never gets a
// slot, so this is all it is sent.
void TurnAwayFull(SOCKET socket, const std::string& address)
{
    HubState& hub = Hub();
    HubLog("refused a connection from %s: the hub is full (%u clients are the most it serves)", address.c_str(),
           static_cast<unsigned>(hub.maxClients));
    const std::string text = BotChat("This hub is full: " + std::to_string(hub.maxClients) +
                                     " clients are the most it serves. Try again later.") +
                             "$HubIsFull|";
    send(socket, text.data(), static_cast<int>(text.size()), 0);
    shutdown(socket, SD_SEND);
}

// Takes one waiting connection; false when none is waiting.
bool AcceptClient(SOCKET listener)
{
    sockaddr_in peer{};
    int peerSize = sizeof peer;
    // Closed here unless a client takes it over: running out of memory on
    // the way never leaves it open with no one serving it.
    SocketOwner accepted(accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerSize));
    if (accepted.socket == INVALID_SOCKET)
        return false;
    u_long nonBlocking = 1;
    ioctlsocket(accepted.socket, FIONBIO, &nonBlocking);
    char host[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
    const std::string address = std::string(host) + ":" + std::to_string(ntohs(peer.sin_port));
    HubState& hub = Hub();
    if (hub.clients.size() >= hub.maxClients) {
        TurnAwayFull(accepted.socket, address);
        return true;
    }
    auto client = std::make_unique<Client>();
    client->address = address;
    // The room first: once the client holds the socket, nothing may fail
    // before it is in the list, where dropping it closes the socket.
    // (Room for every client the hub takes, made once: a few kilobytes.)
    hub.clients.reserve(hub.maxClients);
    client->id = ++hub.lastClientId;
    client->socket = accepted.Release();
    client->connectedAt = GetTickCount();
    HubLog("connection %d from %s", client->id, client->address.c_str());
    hub.clients.push_back(std::move(client));
    GreetClient(*hub.clients.back());
    return true;
}

void DropForMessageSize(Client& client)
{
    const std::size_t bound = Hub().maxMessageSize;
    HubLog("dropping client %d (%s): a message over %u bytes", client.id, client.nick.c_str(),
           static_cast<unsigned>(bound));
    client.inbox.clear();
    RefuseClient(client, "A message over " + std::to_string(bound) + " bytes: disconnected.", "");
}

// Handles the whole messages received, one at a time, until the client is
// behind: the rest wait, and nothing more is read from it, until it has
// caught up. So a client can ask for one burst at most past the bound.
void HandleReceived(Client& client)
{
    std::size_t start = 0;
    std::string_view message;
    MessageTake take = MessageTake::None;
    while (!client.gone && !client.closing && !IsBehind(client) &&
           (take = TakeMessage(client.inbox, start, Hub().maxMessageSize, message)) == MessageTake::Taken) {
        try {
            HandleClientMessage(client, message);
        } catch (const std::bad_alloc&) {
            DropClient(client, "the hub ran out of memory handling its message");
        }
    }
    if (client.gone || client.closing) {
        client.inbox.clear();
        client.messagesWaiting = false;
        return;
    }
    if (take == MessageTake::TooLong) {
        DropForMessageSize(client);
        return;
    }
    client.inbox.erase(0, start);
    client.messagesWaiting = client.inbox.find('|') != std::string::npos;
}

void ReadFromClient(Client& client)
{
    char buffer[16384];
    int got = recv(client.socket, buffer, sizeof buffer, 0);
    if (got == 0) {
        CloseClient(client, "connection closed");
        return;
    }
    if (got == SOCKET_ERROR) {
        int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK)
            CloseClient(client, error == WSAECONNRESET ? "connection reset" : "connection failed");
        return;
    }
    try {
        client.inbox.append(buffer, static_cast<std::size_t>(got));
    } catch (const std::bad_alloc&) {
        DropClient(client, "the hub ran out of memory holding the message it sends");
        return;
    }
    HandleReceived(client);
}

void WriteToClient(Client& client)
{
    while (client.outbox.bytes > 0) {
        std::string_view next = NextOutput(client.outbox);
        int chunk = static_cast<int>(std::min<std::size_t>(next.size(), 1 << 20));
        int sent = send(client.socket, next.data(), chunk, 0);
        if (sent == SOCKET_ERROR) {
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                CloseClient(client, "connection failed while sending");
            return;
        }
        TakeOutput(client.outbox, static_cast<std::size_t>(sent));
        client.bytesWritten += static_cast<uint64_t>(sent);
    }
}

void CloseUnfinishedLogin(Client& client, DWORD now)
{
    const HubState& hub = Hub();
    if (client.gone || client.closing || client.stage == LoginStage::LoggedIn ||
        now - client.connectedAt <= hub.loginTimeoutMs)
        return;
    const unsigned seconds = static_cast<unsigned>(hub.loginTimeoutMs / 1000);
    HubLog("closing connection %d (%s): no login within %u s", client.id, client.address.c_str(), seconds);
    RefuseClient(client, "No login within " + std::to_string(seconds) + " seconds: disconnected.", "");
}

void FinishRound()
{
    HubState& hub = Hub();
    const DWORD now = GetTickCount();
    // Index loops: closing one client queues $Quit to the others, never adds one.
    for (std::size_t i = 0; i < hub.clients.size(); ++i) {
        Client& client = *hub.clients[i];
        if (!client.gone && client.outbox.bytes > 0)
            WriteToClient(client);
        if (!client.gone && client.closing &&
            (client.outbox.bytes == 0 || now - client.closingSince > CLOSING_GRACE_MS)) {
            shutdown(client.socket, SD_SEND);
            CloseClient(client, "refused");
        }
        CloseUnfinishedLogin(client, now);
        CheckProgress(client, now);
    }
    // Another pass: a close late in the first one may have queued $Quit for earlier clients.
    for (auto& client : hub.clients)
        if (!client->gone && client->outbox.bytes > 0)
            WriteToClient(*client);
    std::erase_if(hub.clients, [](const std::unique_ptr<Client>& client) { return client->gone; });
}

// One pass of the loop over what select() found.
void ServeRound(SOCKET listener, const fd_set& readable)
{
    HubState& hub = Hub();
    if (FD_ISSET(listener, &readable))
        for (int accepted = 0; accepted < ACCEPTS_PER_ROUND && AcceptClient(listener); ++accepted) {
        }
    for (std::size_t i = 0; i < hub.clients.size(); ++i) {
        Client& client = *hub.clients[i];
        if (client.gone || client.closing || IsBehind(client))
            continue;
        if (client.messagesWaiting)
            HandleReceived(client);
        else if (FD_ISSET(client.socket, &readable))
            ReadFromClient(client);
    }
    FinishRound();
}

}  // namespace

SOCKET OpenListener(const std::string& address, uint16_t port, uint16_t& boundPort)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1) {
        HubLog("\"%s\" is not an IPv4 address", address.c_str());
        return INVALID_SOCKET;
    }
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) {
        HubLog("could not create a socket (error %d)", WSAGetLastError());
        return INVALID_SOCKET;
    }
    // Another program on the same port must make us fail, not share it.
    BOOL exclusive = TRUE;
    setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    if (bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
        listen(listener, SOMAXCONN) == SOCKET_ERROR) {
        HubLog("%s", ListenFailure(address, port, WSAGetLastError()).c_str());
        closesocket(listener);
        return INVALID_SOCKET;
    }
    sockaddr_in bound{};
    int boundSize = sizeof bound;
    getsockname(listener, reinterpret_cast<sockaddr*>(&bound), &boundSize);
    boundPort = ntohs(bound.sin_port);
    u_long nonBlocking = 1;
    ioctlsocket(listener, FIONBIO, &nonBlocking);
    return listener;
}

void ServeClients(SOCKET listener)
{
    HubState& hub = Hub();
    while (!StopRequested()) {
        fd_set readable;
        fd_set writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_SET(listener, &readable);
        // Short, so a stop request is seen quickly; none when messages wait.
        timeval wait{0, 200 * 1000};
        for (const auto& client : hub.clients) {
            // Dropped in a round cut short by running out of memory: not yet removed.
            if (client->gone)
                continue;
            const bool held = client->closing || IsBehind(*client);
            if (!held && client->messagesWaiting)
                wait.tv_usec = 0;
            else if (!held)
                FD_SET(client->socket, &readable);
            if (client->outbox.bytes > 0)
                FD_SET(client->socket, &writable);
        }
        if (select(0, &readable, &writable, nullptr, &wait) == SOCKET_ERROR) {
            HubLog("select failed (error %d)", WSAGetLastError());
            Sleep(100);
            continue;
        }
        try {
            ServeRound(listener, readable);
        } catch (const std::bad_alloc&) {
            // Out of memory outside any one client's message: the one
            // furthest behind holds the most.
            DropFurthestBehind("the hub ran out of memory");
        }
        if (TakeStatsRequest())
            LogHubStats();
    }
}

void CloseAllClients()
{
    // All on their way out first, so nobody is queued the others' $Quit.
    for (auto& client : Hub().clients)
        client->closing = true;
    for (auto& client : Hub().clients)
        CloseClient(*client, "hub stopping");
    Hub().clients.clear();
}
