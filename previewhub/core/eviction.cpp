/*
 * Shows the hub's clients and cached blocks to delivery's rules for the bound, and drops the
 * clients those rules choose. The clients are passed as a count, an accessor and an untyped
 * context, which BoundClientAt turns back into the HubState it came from.
 */
#include "eviction.h"

#include <string>
#include <vector>

namespace {

BoundClient BoundClientAt(void* context, std::size_t index)
{
    Client& client = *static_cast<HubState*>(context)->clients[index];
    return BoundClient{client.id, &client.outbox, IsLeaving(client), client.inbox.counted + client.myInfoCounted};
}

// The blocks the hub keeps besides its clients' queues.
struct HubCaches {
    // These point at the hub's own fields, so the hub must outlive this.
    const SharedBlock* blocks[3];
    explicit HubCaches(const HubState& hub) : blocks{&hub.nickList, &hub.menuEntries.block, &hub.helpList.block} {}
};

BoundClients BoundClientsOf(HubState& hub, const HubCaches& caches)
{
    return BoundClients{hub.clients.size(), BoundClientAt, &hub, caches.blocks};
}

}  // namespace

void NotePressure(HubState& hub, std::size_t cost, uint32_t now)
{
    const HubCaches caches(hub);
    NotePressure(hub.delivery, BoundClientsOf(hub, caches), cost, now);
}

std::size_t HeldFor(const HubState& hub, const Client& client)
{
    return HeldFor(client.outbox, HubCaches(hub).blocks);
}

void EvictLargestHolders(HubState& hub, uint32_t now)
{
    // Kept in a local so that the pointers last through the whole choice.
    const HubCaches caches(hub);
    const std::vector<Eviction> chosen =
        ChooseEvictions(hub.delivery, BoundClientsOf(hub, caches), hub.options.maxQueuedTotal, LagLimitMs(hub), now);
    const std::string seconds = std::to_string(hub.options.maxLagSeconds);
    // The indexes were chosen before the first drop, so this loop relies on DropClient leaving the
    // positions in hub.clients unchanged.
    for (const Eviction& eviction : chosen)
        DropClient(hub, *hub.clients[eviction.index],
                   "the hub was at its bound of " + std::to_string(hub.options.maxQueuedTotal) + " bytes for " +
                       seconds + " s, and it held " + std::to_string(eviction.untaken) +
                       " bytes it did not take, the most of those left");
}
