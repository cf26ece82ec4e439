/*
 * Lets delivery write to the hub's clients without knowing their type: it asks by index, and
 * callbacks look the client up. A failed send comes back as sendFailed in the outbox, which is
 * turned into a mark here, not a close.
 */
#include "client_writes.h"

namespace {

constexpr std::string_view SEND_FAILED = "connection failed while sending";

struct RoundClients {
    HubState& hub;
    bool (*toBeWritten)(const Client& client, const void* context);
    const void* context;
};

WriteTarget TargetAt(const void* context, std::size_t index)
{
    // The index is a position in hub.clients, so that list must not change while WriteOutboxes
    // runs.
    Client& client = *static_cast<const RoundClients*>(context)->hub.clients[index];
    return WriteTarget{client.id, &client.outbox, client.connection};
}

bool ClientToBeWritten(const void* context, std::size_t index)
{
    const RoundClients& round = *static_cast<const RoundClients*>(context);
    return round.toBeWritten(*round.hub.clients[index], round.context);
}

}  // namespace

void WriteToClient(Client& client, std::vector<char>& gathered, std::size_t share, const ConnectionSender& sender)
{
    WriteOutbox(client.outbox, client.connection, gathered, share, sender);
    if (client.outbox.sendFailed)
        MarkForClosing(client, SEND_FAILED);
}

void WriteRound(HubState& hub, bool (*toBeWritten)(const Client& client, const void* context), const void* context,
                std::vector<char>& gathered, const ConnectionSender& sender, std::size_t othersAtMost)
{
    // Lives on this stack frame, so the targets must not be used after the call.
    const RoundClients round{hub, toBeWritten, context};
    WriteOutboxes(hub.delivery, WriteTargets{hub.clients.size(), TargetAt, ClientToBeWritten, &round}, gathered, sender,
                  othersAtMost);
    // Goes over every client, written or not; one already marked keeps its first reason.
    for (const auto& client : hub.clients)
        if (client->outbox.sendFailed)
            MarkForClosing(*client, SEND_FAILED);
}
