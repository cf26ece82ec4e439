// A socket closed when it goes out of scope, unless it was released to
// another owner first.
#pragma once

#include <winsock2.h>

#include <utility>

struct SocketOwner {
    SOCKET socket;
    explicit SocketOwner(SOCKET owned) : socket(owned) {}
    ~SocketOwner()
    {
        if (socket != INVALID_SOCKET)
            closesocket(socket);
    }
    SocketOwner(const SocketOwner&) = delete;
    SocketOwner& operator=(const SocketOwner&) = delete;
    SOCKET Release() { return std::exchange(socket, INVALID_SOCKET); }
};
