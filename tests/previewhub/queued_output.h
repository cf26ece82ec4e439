// What the session tests read of a client's queue, as a socket would.
#pragma once

#include "client.h"

#include <string>
#include <string_view>

// Everything queued for the client, as the socket would take it.
inline std::string Take(Client& client)
{
    std::string taken;
    while (client.outbox.queue.bytes > 0) {
        std::string_view next = NextOutput(client.outbox.queue);
        taken += next;
        TakeWritten(client.outbox, next.size());
    }
    return taken;
}
