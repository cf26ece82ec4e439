/*
 * Judges whether bytes may be queued for a client, how much may be read from it, and whether one
 * that lags or was refused has stopped making progress. The functions return verdicts and update
 * marks in the outbox and the pace; nothing here queues bytes, drops a client or logs. CheckBehind
 * and CheckRefused work over repeated calls, comparing the present with a mark from an earlier
 * one.
 */
#include "delivery.h"

#include <algorithm>

namespace {

// With the new bytes counted: a reply that makes its client one that holds
// much stays out of the last eighth.
std::size_t BoundFor(const ClientOutbox& outbox, std::size_t bytes, std::size_t bound)
{
    // With a bound of 8000, a client that would hold LITTLE_WAITING bytes or more is judged
    // against 7000, the others against the full 8000.
    return outbox.queue.bytes + bytes < LITTLE_WAITING ? bound : bound - bound / 8;
}

constexpr std::size_t LARGE_BLOCKS_KEPT = 16;

}  // namespace

bool WithinOverBoundReply(const ClientOutbox& outbox, std::size_t bytes)
{
    return outbox.queue.bytes + bytes <= OVER_BOUND_REPLY;
}

QueueResult QueueVerdict(const Delivery& delivery, const ClientOutbox& outbox, std::size_t bytes, std::size_t cost,
                         std::size_t maxQueuedTotal)
{
    // Tested first and on the bytes alone: waiting for queues to drain could not make room for
    // these.
    if (bytes > maxQueuedTotal)
        return QueueResult::NeverFits;
    // A small queue still gets its reply when the hub is over the bound, so the total may pass
    // maxQueuedTotal by such replies.
    if (HeldBytes(delivery) + cost > BoundFor(outbox, bytes, maxQueuedTotal) && !WithinOverBoundReply(outbox, bytes))
        return QueueResult::OverTotal;
    return QueueResult::Queued;
}

bool MarkRefused(ClientOutbox& outbox, uint32_t now)
{
    // Once while it stays refused: a broadcast refused for many clients
    // must not fill the log.
    if (outbox.refused)
        return false;
    outbox.refused = true;
    outbox.refusedSince = now;
    outbox.writtenAtRefusal = outbox.bytesWritten;
    return true;
}

SharedBlock HeldLargeBlock(Delivery& delivery, std::string_view bytes)
{
    // The list holds weak references, so it keeps no block alive; entries whose block is gone are
    // swept before the search.
    std::erase_if(delivery.largeBlocks, [](const std::weak_ptr<std::string>& block) { return block.expired(); });
    for (const auto& weak : delivery.largeBlocks)
        if (SharedBlock block = weak.lock(); block && *block == bytes)
            return block;
    return nullptr;
}

void RememberLargeBlock(Delivery& delivery, const SharedBlock& block)
{
    // The front entry is the oldest, as new ones go to the back. Losing its entry does not free a
    // block that queues still hold.
    if (delivery.largeBlocks.size() >= LARGE_BLOCKS_KEPT)
        delivery.largeBlocks.erase(delivery.largeBlocks.begin());
    delivery.largeBlocks.push_back(block);
}

bool IsBehind(const ClientOutbox& outbox, std::size_t maxQueue)
{
    return outbox.queue.bytes > maxQueue;
}

std::size_t RoomToRead(const Delivery& delivery, const ClientOutbox& outbox, bool inboxEmpty, std::size_t size,
                       std::size_t maxQueuedTotal)
{
    if (HeldBytes(delivery) + size <= maxQueuedTotal)
        return size;
    // One that holds almost nothing (a probe, a newcomer) is never paused
    // for others' sake; its small reads and replies are the margin.
    if (inboxEmpty && outbox.queue.bytes <= OVER_BOUND_REPLY)
        return std::min(size, OVER_BOUND_READ);
    return 0;
}

ProgressVerdict CheckBehind(ClientPace& pace, const ClientOutbox& outbox, std::size_t maxQueue, uint32_t lagMs,
                            uint32_t now)
{
    if (!IsBehind(outbox, maxQueue)) {
        const bool was = pace.behind;
        pace.behind = false;
        return {was ? Progress::CaughtUp : Progress::KeepsUp};
    }
    if (!pace.behind) {
        pace.behind = true;
        MarkPace(pace, outbox, now);
        return {};
    }
    if (now - pace.behindSince < lagMs)
        return {};
    // Any shrinking since the mark earns a fresh period. A queue that stayed level or grew does
    // not, even if the client took bytes: 900 at the mark and 950 now, with 200 written between,
    // ends as FellBehind with taken 200.
    if (outbox.queue.bytes < pace.queuedAtMark) {
        MarkPace(pace, outbox, now);
        return {};
    }
    const uint64_t taken = outbox.bytesWritten - pace.writtenAtMark;
    return {taken == 0 ? Progress::TookNothing : Progress::FellBehind, taken};
}

ProgressVerdict CheckRefused(ClientOutbox& outbox, uint32_t lagMs, uint32_t now)
{
    if (!outbox.refused)
        return {};
    // Only an empty queue ends the refusal. Until then MarkRefused returns false, and refusedSince
    // moves only when bytes were written.
    if (outbox.queue.bytes == 0) {
        outbox.refused = false;
        return {};
    }
    if (now - outbox.refusedSince < lagMs)
        return {};
    // Unlike CheckBehind, this looks at bytes written and not at the queue's length, so a single
    // byte taken restarts the period.
    if (outbox.bytesWritten != outbox.writtenAtRefusal) {
        outbox.refusedSince = now;
        outbox.writtenAtRefusal = outbox.bytesWritten;
        return {};
    }
    return {Progress::RefusedTookNothing};
}
