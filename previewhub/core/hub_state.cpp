#include "hub_state.h"

#include "nmdc_text.h"

uint32_t LagLimitMs(const HubState& hub)
{
    return static_cast<uint32_t>(hub.options.maxLagSeconds * 1000);
}

uint32_t LoginTimeoutMs(const HubState& hub)
{
    return static_cast<uint32_t>(hub.options.loginTimeoutSeconds * 1000);
}

std::size_t HeldBytes(const HubState& hub)
{
    return HeldOutputBytes() + hub.inputBytes;
}

bool IsCurrent(const CachedBlock& cache, const Registrations& registrations, std::size_t count)
{
    return cache.block && cache.lastId == registrations.lastId && cache.count == count;
}

void StoreCurrent(CachedBlock& cache, const Registrations& registrations, std::size_t count, std::string bytes)
{
    cache.block = MakeSharedBlock(std::move(bytes));
    cache.lastId = registrations.lastId;
    cache.count = count;
}

bool IsLeaving(const Client& client)
{
    return client.closing || !client.closeReason.empty();
}

Client* FindClient(HubState& hub, int32_t id)
{
    for (auto& client : hub.clients)
        if (client->id == id && !IsLeaving(*client))
            return client.get();
    return nullptr;
}

Client* FindClientByNick(HubState& hub, std::string_view nick)
{
    for (auto& client : hub.clients)
        if (client->stage >= LoginStage::Validated && SameNick(client->nick, nick))
            return client.get();
    return nullptr;
}

void MarkForClosing(Client& client, std::string_view reason)
{
    if (client.closeReason.empty())
        client.closeReason = reason.empty() ? std::string("closed") : std::string(reason);
}

void RecountInbox(HubState& hub, Client& client)
{
    hub.inputBytes -= client.inboxCounted;
    client.inboxCounted = client.inbox.capacity();
    hub.inputBytes += client.inboxCounted;
}

void FreeInbox(HubState& hub, Client& client)
{
    // Assigning an empty string would keep the capacity.
    std::string().swap(client.inbox);
    client.searchedTo = 0;
    client.messagesWaiting = false;
    // Counted as nothing, not as the empty string's capacity: that is no
    // heap memory, and a closed client takes its count with it.
    hub.inputBytes -= client.inboxCounted;
    client.inboxCounted = 0;
}

void FreeClientBuffers(HubState& hub, Client& client)
{
    FreeInbox(hub, client);
    ClearOutput(client.outbox);
}
