#include "eviction.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A lag period starts from what each client has taken now.
void StartPeriod(HubState& hub, uint32_t now)
{
    hub.delivery.pressure.since = now;
    hub.delivery.pressure.largestRefused = 0;
    for (auto& client : hub.clients)
        client->outbox.writtenAtPressure = client->outbox.bytesWritten;
}

// How many queues hold the block: its holders less the hub's own caches.
long QueuesHolding(const HubState& hub, const SharedBlock& block)
{
    long holders = block.use_count();
    for (const SharedBlock* cache : {&hub.nickList, &hub.menuEntries.block, &hub.helpList.block})
        holders -= *cache == block;
    return std::max(holders, 1L);
}

// What closing the client gives back at once: its inbox, its pieces, and
// the blocks no other queue or cache holds.
std::size_t FreedByClosing(const Client& client)
{
    std::size_t freed = client.inbox.counted + client.myInfoCounted;
    for (const OutputPiece& piece : client.outbox.queue.pieces) {
        freed += OUTPUT_PIECE_COST;
        if (piece.block.use_count() == 1)
            freed += BlockMemory(*piece.block);
    }
    return freed;
}

struct Holder {
    Client* client;
    std::size_t untaken;
};

}  // namespace

void NotePressure(HubState& hub, std::size_t cost, uint32_t now)
{
    HubPressure& pressure = hub.delivery.pressure;
    if (!pressure.on) {
        pressure.on = true;
        StartPeriod(hub, now);
    }
    pressure.largestRefused = std::max(pressure.largestRefused, cost);
}

std::size_t HeldFor(const HubState& hub, const Client& client)
{
    std::size_t held = 0;
    for (const OutputPiece& piece : client.outbox.queue.pieces)
        held += (piece.block->size() - piece.offset) / static_cast<std::size_t>(QueuesHolding(hub, piece.block));
    return held;
}

void EvictLargestHolders(HubState& hub, uint32_t now)
{
    HubPressure& pressure = hub.delivery.pressure;
    if (!pressure.on)
        return;
    // Room for what was refused below seven eighths, where clients holding
    // much stop; the last eighth stays for those holding little.
    const std::size_t bound = hub.options.maxQueuedTotal;
    const std::size_t room = bound - bound / 8;
    const std::size_t target = pressure.largestRefused < room ? room - pressure.largestRefused : 0;
    std::size_t projected = HeldBytes(hub.delivery);
    if (projected <= target) {
        pressure.on = false;  // what was refused fits now
        return;
    }
    if (now - pressure.since < LagLimitMs(hub))
        return;
    std::vector<Holder> holders;
    for (auto& held : hub.clients) {
        Client& client = *held;
        if (IsLeaving(client))
            continue;
        const uint64_t taken = client.outbox.bytesWritten - client.outbox.writtenAtPressure;
        const std::size_t holds = HeldFor(hub, client);
        if (holds < LITTLE_WAITING || holds - LITTLE_WAITING < taken)
            continue;  // it holds little, or takes what it holds
        holders.push_back({&client, holds - static_cast<std::size_t>(taken)});
    }
    std::stable_sort(holders.begin(), holders.end(),
                     [](const Holder& a, const Holder& b) { return a.untaken > b.untaken; });
    const std::string seconds = std::to_string(hub.options.maxLagSeconds);
    for (const Holder& holder : holders) {
        if (projected <= target)
            break;
        projected -= std::min(projected, FreedByClosing(*holder.client));
        DropClient(hub, *holder.client,
                   "the hub was at its bound of " + std::to_string(bound) + " bytes for " + seconds +
                       " s, and it held " + std::to_string(holder.untaken) +
                       " bytes it did not take, the most of those left");
    }
    if (projected <= target) {
        pressure.on = false;  // room is made
        return;
    }
    // Those left take part in the next period from what they have taken now.
    const std::size_t refused = pressure.largestRefused;
    StartPeriod(hub, now);
    pressure.largestRefused = refused;
}
