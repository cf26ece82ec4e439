#include "serve_round.h"

#include "bot_text.h"
#include "hub_log.h"
#include "hub_round.h"
#include "nmdc_session.h"
#include "queue_bounds.h"

#include <algorithm>
#include <new>

namespace {

// A newcomer's connection until a client holds it: closed on every way
// out that did not hand it over, running out of memory included.
struct HeldConnection {
    const RoundConnections& connections;
    ConnectionHandle connection;
    bool handedOver = false;

    ~HeldConnection()
    {
        if (!handedOver)
            connections.close(connections.context, connection, {});
    }
};

// The address without its port: connections are counted by whole address.
std::string_view HostOf(std::string_view address)
{
    return address.substr(0, address.rfind(':'));
}

// The clients that hold a connection: one closed at a round's end that ran
// out of memory before removing it holds none.
std::size_t Connected(const HubState& hub)
{
    return static_cast<std::size_t>(std::count_if(hub.clients.begin(), hub.clients.end(),
                                                  [](const auto& client) { return !client->closing.closed; }));
}

// What a newcomer the hub does not take is told, or empty when it is taken.
std::string RefusalOf(const HubState& hub, std::string_view address)
{
    if (Connected(hub) >= hub.options.maxClients) {
        HubLog(hub.log, "refused a connection from %.*s: the hub is full (%u clients are the most it serves)",
               static_cast<int>(address.size()), address.data(), static_cast<unsigned>(hub.options.maxClients));
        return BotChat(hub, "This hub is full: " + std::to_string(hub.options.maxClients) +
                                " clients are the most it serves. Try again later.") +
               "$HubIsFull|";
    }
    if (ConnectionsFrom(hub, HostOf(address)) >= hub.options.maxPerAddress) {
        const std::string most = std::to_string(hub.options.maxPerAddress);
        HubLog(hub.log,
               "refused a connection from %.*s: %s connections from its address are the most the hub takes "
               "(--max-per-address)",
               static_cast<int>(address.size()), address.data(), most.c_str());
        return BotChat(hub, "This hub takes " + most + " connections at most from one address. Try again later.");
    }
    return {};
}

// Takes one waiting connection; false when none is waiting.
bool AcceptClient(HubState& hub, const RoundConnections& connections, uint32_t now)
{
    ConnectionHandle connection = NO_CONNECTION;
    std::string address;
    const AcceptStatus status = connections.accept(connections.context, connection, address);
    if (status != AcceptStatus::Taken)
        return status == AcceptStatus::Failed;
    HeldConnection held{connections, connection};
    if (const std::string refusal = RefusalOf(hub, address); !refusal.empty()) {
        // All it is told, should its socket take it: it never gets a slot.
        held.handedOver = true;
        connections.close(connections.context, connection, refusal);
        return true;
    }
    // The room first: once the client holds the connection, nothing may
    // fail before it is in the list. (Room for every client the hub takes,
    // made once: a few kilobytes.)
    hub.clients.reserve(hub.options.maxClients);
    AddClient(hub, connection, std::move(address), now);
    held.handedOver = true;
    return true;
}

// One read; whether the client may have more waiting.
bool ReadOnce(HubState& hub, const RoundConnections& connections, Client& client, uint32_t now, std::size_t room)
{
    char buffer[READ_SIZE];
    const std::size_t asked = std::min(room, sizeof buffer);
    const ReadResult got = connections.read(connections.context, client.connection, buffer, asked);
    switch (got.status) {
    case ReadStatus::Got:
        TakeInput(hub, client, std::string_view(buffer, got.bytes), now);
        return got.bytes == asked;
    case ReadStatus::WouldBlock:
        return false;
    case ReadStatus::Closed:
        MarkForClosing(client, "connection closed");
        return false;
    case ReadStatus::Reset:
        MarkForClosing(client, "connection reset");
        return false;
    case ReadStatus::Failed:
        MarkForClosing(client, "connection failed");
        return false;
    }
    return false;
}

// Takes what waits on the client's socket, READS_PER_ROUND reads at most,
// its messages handled as they come, while it has room and none wait: a
// burst is read in one round, not a read a round.
void ReadFromClient(HubState& hub, const RoundConnections& connections, Client& client, uint32_t now)
{
    for (int reads = 0; reads < READS_PER_ROUND; ++reads) {
        if (IsLeaving(client) || IsBehind(hub, client) || client.inbox.messagesWaiting || RoundSpent(hub.delivery))
            return;
        const std::size_t room = RoomToRead(hub, client, READ_SIZE);
        if (room == 0 || !ReadOnce(hub, connections, client, now, room))
            return;
    }
}

bool HasInput(const HubState& hub, const Client& client, const RoundConnections& connections, uint32_t now)
{
    return !IsLeaving(client) && !IsBehind(hub, client) && !ChatHeld(client.pace, now) &&
           (client.inbox.messagesWaiting || connections.readable(connections.context, client.connection));
}

bool IsToBeWritten(const Client& client, const void* context)
{
    const RoundConnections& connections = *static_cast<const RoundConnections*>(context);
    return client.closing.reason.empty() && client.outbox.queue.bytes > 0 &&
           (!client.outbox.waitsToWrite || connections.writable(connections.context, client.connection));
}

}  // namespace

SocketWait WaitFor(const HubState& hub, Client& client, uint32_t now)
{
    SocketWait wait;
    const bool held = IsLeaving(client) || IsBehind(hub, client) || ChatHeld(client.pace, now);
    if (!held && client.inbox.messagesWaiting)
        wait.handleNow = true;
    else if (!held && RoomToRead(hub, client, READ_SIZE) > 0)
        wait.read = true;
    client.outbox.waitsToWrite = client.outbox.queue.bytes > 0;
    wait.write = client.outbox.waitsToWrite;
    return wait;
}

void ServeRound(HubState& hub, const RoundConnections& connections, uint32_t now, std::vector<char>& gathered)
{
    if (connections.listenerReady(connections.context))
        for (int accepted = 0; accepted < ACCEPTS_PER_ROUND && AcceptClient(hub, connections, now); ++accepted) {
        }
    int withInput = 0;
    for (const auto& client : hub.clients)
        withInput += HasInput(hub, *client, connections, now);
    BeginRound(hub.delivery, withInput);
    // Index loops: handling a message never adds a client or removes one.
    const std::size_t count = hub.clients.size();
    const std::size_t first = ClientIndexOf(hub, hub.delivery.resumeAt);
    for (std::size_t served = 0; served < count; ++served) {
        Client& client = *hub.clients[(first + served) % count];
        if (!HasInput(hub, client, connections, now))
            continue;
        if (RoundSpent(hub.delivery))
            NoteDeferred(hub.delivery, client.id);
        else if (client.inbox.messagesWaiting)
            HandleWaitingMessages(hub, client, now);
        else if (RoomToRead(hub, client, READ_SIZE) > 0)
            ReadFromClient(hub, connections, client, now);
    }
    // A client whose bytes waited for the last wait is written when its
    // socket takes more, so one that does not read costs the round nothing;
    // bytes queued this round go out at once, answers first. While others
    // wait to be read, a bounded number of the rest are written, the next
    // round going on where this one stopped; with nobody to read, all.
    WriteRound(hub, IsToBeWritten, &connections, gathered, ConnectionSender{connections.send, connections.context},
               withInput == 0 ? count : WRITES_PER_ROUND);
}

void RunRound(HubState& hub, const RoundConnections& connections, uint32_t now, std::vector<char>& gathered,
              std::vector<ConnectionHandle>& closed)
{
    try {
        ServeRound(hub, connections, now, gathered);
    } catch (const std::bad_alloc&) {
        HubLog(hub.log, "the hub ran out of memory in a round; it goes on with the next");
    }
    try {
        EndRound(hub, now, closed);
    } catch (const std::bad_alloc&) {
        HubLog(hub.log, "the hub ran out of memory closing clients; it goes on with the next round");
    }
}
