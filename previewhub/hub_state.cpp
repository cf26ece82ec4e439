/*
 * Keeps the process's one state and puts outgoing bytes into the clients' queues. Lookups scan the
 * client list in order and give null when nothing matches. Queueing skips a client that is gone or
 * closing, then enforces the bound on all queues together, which can drop clients.
 */
#include "hub_state.h"

#include "hub_log.h"
#include "nmdc_text.h"
#include "queue_bounds.h"

HubState& Hub()
{
    static HubState state;
    return state;
}

bool IsCurrent(const CachedBlock& cache, const Registrations& registrations, std::size_t count)
{
    // Both values are needed: with 3 entries, removing one and registering another leaves count at
    // 3 but raises lastId.
    return cache.block && cache.lastId == registrations.lastId && cache.count == count;
}

void StoreCurrent(CachedBlock& cache, const Registrations& registrations, std::size_t count, std::string bytes)
{
    cache.block = MakeSharedBlock(std::move(bytes));
    cache.lastId = registrations.lastId;
    cache.count = count;
}

Client* FindClient(int32_t id)
{
    for (auto& client : Hub().clients)
        if (client->id == id && !client->gone && !client->closing)
            return client.get();
    return nullptr;
}

Client* FindClientByNick(std::string_view nick)
{
    // Unlike FindClient, a closing client still matches, so its nick stays taken until gone is
    // set.
    for (auto& client : Hub().clients)
        if (!client->gone && client->stage >= LoginStage::Validated && SameNick(client->nick, nick))
            return client.get();
    return nullptr;
}

namespace {

// Broadcasts shorter than this are copied into each queue; longer ones are
// held once and shared.
constexpr std::size_t SHARE_FROM = 4096;

}  // namespace

void QueueToClient(Client& client, std::string_view bytes)
{
    // A client on its way out gets nothing more than it was sent before.
    if (client.gone || client.closing)
        return;
    QueueCopy(client.outbox, bytes);
    EnforceTotalBound();
}

void QueueBlockToClient(Client& client, const SharedBlock& block)
{
    if (client.gone || client.closing)
        return;
    QueueShared(client.outbox, block);
    EnforceTotalBound();
}

void QueueToAll(std::string_view bytes, LoginStage atLeast)
{
    SharedBlock block;
    if (bytes.size() >= SHARE_FROM)
        block = MakeSharedBlock(std::string(bytes));
    for (auto& client : Hub().clients) {
        // Tested at each client's turn, since queueing for one client can drop another further
        // down the list.
        if (client->gone || client->closing || client->stage < atLeast)
            continue;
        if (block)
            QueueBlockToClient(*client, block);
        else
            QueueToClient(*client, bytes);
    }
}

bool IsBehind(const Client& client)
{
    return client.outbox.bytes > Hub().maxQueuedOutput;
}
