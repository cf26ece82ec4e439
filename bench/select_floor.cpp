// The floors of the broadcast benchmark: a bare select() loop that relays
// whatever any connection sends to every connection, as a hub relays a chat
// line, and nothing else (no login, no bounds, no shares). It prints the
// line a hub prints when it listens, and ends at the end of its input.
// By default each pass reads 16 KiB from each connection that sent
// something, then sends each connection what waits for it until its
// socket takes no more. With --drain, each pass first reads all that
// waits (1 MiB at most), then sends once to each connection.
//   select_floor [--drain]
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Connection {
    SOCKET socket;
    std::string waiting;  // bytes not yet taken by its socket
};

std::atomic<bool> stopping{false};

void WatchInput()
{
    char byte = 0;
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read > 0) {
    }
    stopping = true;
}

void MakeNonBlocking(SOCKET socket)
{
    u_long nonBlocking = 1;
    ioctlsocket(socket, FIONBIO, &nonBlocking);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool drain = argc > 1 && std::string(argv[1]) == "--drain";
    // What a draining pass reads at most, from all connections together.
    constexpr std::size_t DRAIN_MOST = 1 << 20;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return 1;
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &local.sin_addr);
    int size = sizeof local;
    if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        listen(listener, SOMAXCONN) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return 1;
    MakeNonBlocking(listener);
    std::printf("listening on dchub://127.0.0.1:%u\n", ntohs(local.sin_port));
    std::fflush(stdout);
    std::thread(WatchInput).detach();

    std::vector<Connection> connections;
    char buffer[16384];
    while (!stopping) {
        fd_set readable;
        fd_set writable;
        FD_ZERO(&readable);
        FD_ZERO(&writable);
        FD_SET(listener, &readable);
        for (const Connection& connection : connections) {
            FD_SET(connection.socket, &readable);
            if (!connection.waiting.empty())
                FD_SET(connection.socket, &writable);
        }
        timeval wait{0, 100 * 1000};
        if (select(0, &readable, &writable, nullptr, &wait) == SOCKET_ERROR)
            return 1;
        if (FD_ISSET(listener, &readable))
            for (SOCKET accepted; (accepted = accept(listener, nullptr, nullptr)) != INVALID_SOCKET;) {
                MakeNonBlocking(accepted);
                connections.push_back({accepted, {}});
            }
        std::size_t read = 0;
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (!FD_ISSET(connections[i].socket, &readable))
                continue;
            for (int got;
                 (!drain || read < DRAIN_MOST) && (got = recv(connections[i].socket, buffer, sizeof buffer, 0)) > 0;) {
                read += static_cast<std::size_t>(got);
                for (Connection& connection : connections)
                    connection.waiting.append(buffer, static_cast<std::size_t>(got));
                if (!drain)
                    break;
            }
        }
        if (drain) {
            for (Connection& connection : connections) {
                if (connection.waiting.empty())
                    continue;
                const int sent =
                    send(connection.socket, connection.waiting.data(), static_cast<int>(connection.waiting.size()), 0);
                if (sent > 0)
                    connection.waiting.erase(0, static_cast<std::size_t>(sent));
            }
            continue;
        }
        for (Connection& connection : connections) {
            while (!connection.waiting.empty()) {
                const int sent = send(connection.socket, connection.waiting.data(),
                                      static_cast<int>(std::min<std::size_t>(connection.waiting.size(), 65536)), 0);
                if (sent <= 0)
                    break;
                connection.waiting.erase(0, static_cast<std::size_t>(sent));
            }
        }
    }
    for (const Connection& connection : connections)
        closesocket(connection.socket);
    closesocket(listener);
    return 0;
}
