/*
 * Serves the TCP clients from one thread. OpenListener makes the listening socket and ServeClients
 * runs rounds on it: wait in select(), accept, read and handle messages, then write queued output
 * and remove closed clients in FinishRound. Output goes through each client's outbox, and a closed
 * client is first marked gone, so references and indexes into the client list hold until the round
 * ends. Sockets must be non-blocking, since the accept and write loops run until the call would
 * block. CloseAllClients belongs after ServeClients has returned.
 */
#include "connection_loop.h"

#include "hub_log.h"
#include "hub_state.h"
#include "hub_stats.h"
#include "nmdc_session.h"
#include "nmdc_text.h"
#include "stop_request.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <vector>

namespace {

// A refused client that does not take its last messages is cut off after this.
constexpr DWORD CLOSING_GRACE_MS = 5000;

// Takes one waiting connection; false when none is waiting.
bool AcceptClient(SOCKET listener)
{
    sockaddr_in peer{};
    int peerSize = sizeof peer;
    SOCKET socket = accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerSize);
    if (socket == INVALID_SOCKET)
        return false;
    HubState& hub = Hub();
    // The listener and each client take one slot of a select() set.
    if (hub.clients.size() + 1 >= FD_SETSIZE) {
        HubLog("refused a connection: %u clients are the most this hub serves", static_cast<unsigned>(FD_SETSIZE - 1));
        closesocket(socket);
        // True although refused: more connections may be waiting, and false would end the caller's
        // loop.
        return true;
    }
    u_long nonBlocking = 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
    auto client = std::make_unique<Client>();
    client->id = ++hub.lastClientId;
    client->socket = socket;
    char host[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
    client->address = std::string(host) + ":" + std::to_string(ntohs(peer.sin_port));
    HubLog("connection %d from %s", client->id, client->address.c_str());
    // Greeted before it joins the list, so nothing sent to all clients can reach it ahead of the
    // greeting.
    GreetClient(*client);
    hub.clients.push_back(std::move(client));
    return true;
}

void ReadFromClient(Client& client)
{
    char buffer[16384];
    // One read per client and round, so a busy sender cannot hold up the others; select() reports
    // again what is left.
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
    client.inbox.append(buffer, static_cast<std::size_t>(got));
    std::vector<std::string> messages;
    bool withinBound = TakeMessages(client.inbox, messages, Hub().maxMessageSize);
    for (const std::string& message : messages)
        HandleClientMessage(client, message);
    // Messages ahead of the oversized one have been handled by now and may have closed or refused
    // the client, which must not happen twice.
    if (!withinBound && !client.closing && !client.gone) {
        HubLog("dropping client %d (%s): a message over %u bytes", client.id, client.nick.c_str(),
               static_cast<unsigned>(Hub().maxMessageSize));
        client.inbox.clear();
        RefuseClient(client, "A message over " + std::to_string(Hub().maxMessageSize) + " bytes: disconnected.",
                     "");
    }
}

void WriteToClient(Client& client)
{
    while (!client.outbox.empty()) {
        // The cap also keeps the size within an int: 3000000 queued bytes go out as 1048576,
        // 1048576 and 902848 if each send takes its whole chunk.
        int chunk = static_cast<int>(std::min<std::size_t>(client.outbox.size(), 1 << 20));
        int sent = send(client.socket, client.outbox.data(), chunk, 0);
        if (sent == SOCKET_ERROR) {
            if (WSAGetLastError() != WSAEWOULDBLOCK)
                CloseClient(client, "connection failed while sending");
            return;
        }
        // A send may take only part of the chunk; the rest stays at the front of the outbox.
        client.outbox.erase(0, static_cast<std::size_t>(sent));
    }
}

void FinishRound()
{
    HubState& hub = Hub();
    // Index loops: closing one client queues $Quit to the others, never adds one.
    for (std::size_t i = 0; i < hub.clients.size(); ++i) {
        Client& client = *hub.clients[i];
        if (!client.gone && !client.outbox.empty())
            WriteToClient(client);
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x00000100 is
        // 0x200, or 512 ms.
        if (!client.gone && client.closing &&
            (client.outbox.empty() || GetTickCount() - client.closingSince > CLOSING_GRACE_MS)) {
            shutdown(client.socket, SD_SEND);
            CloseClient(client, "refused");
        }
    }
    // Another pass: a close late in the first one may have queued $Quit for earlier clients.
    for (auto& client : hub.clients)
        if (!client->gone && !client->outbox.empty())
            WriteToClient(*client);
    std::erase_if(hub.clients, [](const std::unique_ptr<Client>& client) { return client->gone; });
}

} // namespace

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
        HubLog("could not listen on %s:%u (error %d)", address.c_str(), port, WSAGetLastError());
        closesocket(listener);
        return INVALID_SOCKET;
    }
    sockaddr_in bound{};
    int boundSize = sizeof bound;
    // For port 0 the system has chosen the port, and only the bound socket can tell which.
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
        // select() leaves only the ready sockets in the sets, so each round fills them afresh.
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_SET(listener, &readable);
        for (const auto& client : hub.clients) {
            if (!client->closing)
                FD_SET(client->socket, &readable);
            // Asked only for clients with output: an idle socket is nearly always writable and
            // would make select() return at once, round after round.
            if (!client->outbox.empty())
                FD_SET(client->socket, &writable);
        }
        // Short, so a stop request is seen quickly.
        timeval wait{0, 200 * 1000};
        if (select(0, &readable, &writable, nullptr, &wait) == SOCKET_ERROR) {
            HubLog("select failed (error %d)", WSAGetLastError());
            Sleep(100);
            continue;
        }
        if (FD_ISSET(listener, &readable))
            while (AcceptClient(listener)) {
            }
        // Clients accepted just now are in the list but not in the set, so their first read waits
        // for the next round.
        for (std::size_t i = 0; i < hub.clients.size(); ++i) {
            Client& client = *hub.clients[i];
            if (!client.gone && !client.closing && FD_ISSET(client.socket, &readable))
                ReadFromClient(client);
        }
        FinishRound();
        // After FinishRound, so closed clients are no longer in the list.
        if (TakeStatsRequest())
            LogHubStats();
    }
}

void CloseAllClients()
{
    for (auto& client : Hub().clients)
        CloseClient(*client, "hub stopping");
    Hub().clients.clear();
}
