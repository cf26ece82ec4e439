/*
 * Finds clients in the hub's list and keeps count of the memory their input holds. Each client
 * remembers what it last added to delivery.inputBytes, and a recount takes that off before adding
 * the new figure. A buffer that grows or shrinks therefore leaves the total stale until its
 * recount runs.
 */
#include "hub_state.h"

#include "hub_log.h"
#include "log_text.h"
#include "nmdc_text.h"

uint32_t LagLimitMs(const HubState& hub)
{
    // The option's top of 3600 seconds makes 3,600,000, well within 32 bits.
    return static_cast<uint32_t>(hub.options.maxLagSeconds * 1000);
}

uint32_t LoginTimeoutMs(const HubState& hub)
{
    return static_cast<uint32_t>(hub.options.loginTimeoutSeconds * 1000);
}

bool IsCurrent(const CachedBlock& cache, const Registrations& registrations, std::size_t count)
{
    // Both numbers are needed: swapping one entry for another keeps the count but moves lastId,
    // while a removal alone moves only the count.
    return cache.block && cache.lastId == registrations.lastId && cache.count == count;
}

void StoreCurrent(HubState& hub, CachedBlock& cache, std::size_t count, std::string bytes)
{
    cache.block = MakeSharedBlock(hub.delivery.heldOutput, std::move(bytes));
    cache.lastId = hub.registrations.lastId;
    cache.count = count;
}

std::size_t ClientIndexOf(const HubState& hub, int32_t id)
{
    for (std::size_t i = 0; i < hub.clients.size(); ++i)
        if (hub.clients[i]->id == id)
            return i;
    // Also the answer for an empty list, so it is no proof that a client is there.
    return 0;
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
    // Unlike FindClient, this also finds a client marked for closing: its nick stays taken until
    // its $Quit has been queued, which would otherwise name a newcomer as well.
    for (auto& client : hub.clients)
        if (client->stage >= LoginStage::Validated && SameNick(client->nick, nick))
            return client.get();
    return nullptr;
}

void DropClient(const HubState& hub, Client& client, std::string_view why)
{
    // The first reason stands, so a client dropped twice in a round is logged once.
    if (!client.closing.reason.empty())
        return;
    // A reason made by the caller lives until the call returns.
    // cppcheck-suppress danglingTemporaryLifetime
    HubLog(hub.log, "dropping client %d (%s, %s): %.*s", client.id, ForLog(client.nick, hub.log.bytes).text,
           client.address.c_str(), static_cast<int>(why.size()), why.data());
    MarkForClosing(client, "dropped");
}

std::size_t ConnectionsFrom(const HubState& hub, std::string_view host)
{
    std::size_t count = 0;
    for (const auto& client : hub.clients) {
        const std::string_view address = client->address;
        count += !client->closing.closed && address.size() > host.size() && address.starts_with(host) &&
                 address[host.size()] == ':';
    }
    return count;
}

const std::string* FindLookAlikeNick(const HubState& hub, std::string_view nick)
{
    // The bot has no entry in the client list, so its nick is compared separately.
    if (LookAlikeNicks(nick, hub.options.botNick, hub.log.bytes))
        return &hub.options.botNick;
    for (const auto& client : hub.clients)
        if (client->stage >= LoginStage::Validated && LookAlikeNicks(client->nick, nick, hub.log.bytes))
            return &client->nick;
    return nullptr;
}

void RecountInbox(HubState& hub, Client& client)
{
    hub.delivery.inputBytes -= client.inbox.counted;
    // Capacity rather than size, since a string that has been shortened still holds its memory.
    client.inbox.counted = client.inbox.bytes.capacity();
    hub.delivery.inputBytes += client.inbox.counted;
}

void FreeInbox(HubState& hub, Client& client)
{
    // Assigning an empty string would keep the capacity.
    std::string().swap(client.inbox.bytes);
    client.inbox.searchedTo = 0;
    client.inbox.messagesWaiting = false;
    // Counted as nothing, not as the empty string's capacity: that is no
    // heap memory, and a closed client takes its count with it.
    hub.delivery.inputBytes -= client.inbox.counted;
    client.inbox.counted = 0;
}

void RecountMyInfo(HubState& hub, Client& client)
{
    hub.delivery.inputBytes -= client.myInfoCounted;
    client.myInfoCounted = client.myInfo.capacity() + client.pace.heldMyInfo.capacity();
    hub.delivery.inputBytes += client.myInfoCounted;
}

void FreeClientBuffers(HubState& hub, Client& client)
{
    // The nick is left alone, because the round's end still needs it for the $Quit.
    FreeInbox(hub, client);
    ClearOutput(client.outbox.queue);
    std::string().swap(client.myInfo);
    std::string().swap(client.pace.heldMyInfo);
    hub.delivery.inputBytes -= client.myInfoCounted;
    // Zeroed so that freeing again, or a later recount, does not subtract the same bytes twice.
    client.myInfoCounted = 0;
}
