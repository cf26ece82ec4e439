#include "delivery.h"

#include <algorithm>

namespace {

// A lag period starts from what each client has taken now.
void StartPeriod(Delivery& delivery, const BoundClients& clients, uint32_t now)
{
    delivery.pressure.since = now;
    delivery.pressure.largestRefused = 0;
    for (std::size_t i = 0; i < clients.count; ++i) {
        ClientOutbox& outbox = *clients.at(clients.context, i).outbox;
        outbox.writtenAtPressure = outbox.bytesWritten;
    }
}

// How many queues hold the block: its holders less the hub's own caches.
long QueuesHolding(const SharedBlock& block, std::span<const SharedBlock* const> caches)
{
    long holders = block.use_count();
    for (const SharedBlock* cache : caches)
        holders -= *cache == block;
    return std::max(holders, 1L);
}

// What closing the client gives back at once: its input, its pieces, and
// the blocks no other queue or cache holds.
std::size_t FreedByClosing(const BoundClient& client)
{
    std::size_t freed = client.inputHeld;
    for (const OutputPiece& piece : client.outbox->queue.pieces) {
        freed += OUTPUT_PIECE_COST;
        if (piece.block.use_count() == 1)
            freed += BlockMemory(*piece.block);
    }
    return freed;
}

}  // namespace

void NotePressure(Delivery& delivery, const BoundClients& clients, std::size_t cost, uint32_t now)
{
    HubPressure& pressure = delivery.pressure;
    if (!pressure.on) {
        pressure.on = true;
        StartPeriod(delivery, clients, now);
    }
    pressure.largestRefused = std::max(pressure.largestRefused, cost);
}

std::size_t HeldFor(const ClientOutbox& outbox, std::span<const SharedBlock* const> caches)
{
    std::size_t held = 0;
    for (const OutputPiece& piece : outbox.queue.pieces)
        held += (piece.block->size() - piece.offset) / static_cast<std::size_t>(QueuesHolding(piece.block, caches));
    return held;
}

std::vector<Eviction> ChooseEvictions(Delivery& delivery, const BoundClients& clients, std::size_t maxQueuedTotal,
                                      uint32_t lagMs, uint32_t now)
{
    std::vector<Eviction> chosen;
    HubPressure& pressure = delivery.pressure;
    if (!pressure.on)
        return chosen;
    // Room for what was refused below seven eighths, where clients holding
    // much stop; the last eighth stays for those holding little.
    const std::size_t bound = maxQueuedTotal;
    const std::size_t room = bound - bound / 8;
    const std::size_t target = pressure.largestRefused < room ? room - pressure.largestRefused : 0;
    std::size_t projected = HeldBytes(delivery);
    if (projected <= target) {
        pressure.on = false;  // what was refused fits now
        return chosen;
    }
    if (now - pressure.since < lagMs)
        return chosen;
    std::vector<Eviction> holders;
    for (std::size_t i = 0; i < clients.count; ++i) {
        const BoundClient client = clients.at(clients.context, i);
        if (client.leaving)
            continue;
        const uint64_t taken = client.outbox->bytesWritten - client.outbox->writtenAtPressure;
        const std::size_t holds = HeldFor(*client.outbox, clients.caches);
        if (holds < LITTLE_WAITING || holds - LITTLE_WAITING < taken)
            continue;  // it holds little, or takes what it holds
        holders.push_back({i, holds - static_cast<std::size_t>(taken)});
    }
    std::stable_sort(holders.begin(), holders.end(),
                     [](const Eviction& a, const Eviction& b) { return a.untaken > b.untaken; });
    for (const Eviction& holder : holders) {
        if (projected <= target)
            break;
        projected -= std::min(projected, FreedByClosing(clients.at(clients.context, holder.index)));
        chosen.push_back(holder);
    }
    if (projected <= target) {
        pressure.on = false;  // room is made
        return chosen;
    }
    // Those left take part in the next period from what they have taken now.
    const std::size_t refused = pressure.largestRefused;
    StartPeriod(delivery, clients, now);
    pressure.largestRefused = refused;
    return chosen;
}
