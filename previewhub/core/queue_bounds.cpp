/*
 * Decides whether bytes for a client may be queued, and drops clients that do not take what waits
 * for them. QueueToClient, QueueBlockToClient and QueueNewBlock all end in the Queue template,
 * which asks QueueVerdict and then appends, notes a refusal or, out of memory, drops the client.
 * There, bytes is what the client would receive and cost the memory the hub would additionally
 * hold. CheckProgress is the other half: called as time passes, it compares what a client took
 * with the lag limit, so its now must come from the same clock as that of the queuing calls.
 */
#include "queue_bounds.h"

#include "bot_text.h"
#include "eviction.h"
#include "hub_log.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

std::string Number(std::size_t value)
{
    return std::to_string(value);
}

// Queued past the bound: a line of the bot's, once for each refusal.
void Tell(Client& client, const HubState& hub, std::string_view text)
{
    // Straight into the queue: through Queue, a refused line would cause another refusal and
    // another line.
    QueueCopy(client.outbox.queue, BotChat(hub, text));
}

void NoteRefusal(HubState& hub, Client& client, QueueResult result, std::size_t bytes, std::size_t cost,
                 std::string_view what, uint32_t now)
{
    // Made first, so that it quotes the bytes held at the moment of the refusal.
    const std::string why = RefusalReason(hub, result, bytes);
    if (result == QueueResult::OverTotal)
        NotePressure(hub, cost, now);
    // Waiting cannot help a message larger than the whole bound, so the client is told but not
    // marked as refused, and DropIfRefused does not count this against it.
    if (result == QueueResult::NeverFits) {
        HubLog(hub.log, "not delivered to client %d (%s): %.*s of %lu bytes: %s", client.id,
               ForLog(client.nick, hub.log.bytes).text, static_cast<int>(what.size()), what.data(),
               static_cast<unsigned long>(bytes), why.c_str());
        // The line counts towards the bound as well: with a bound of 1000000 and 999950 held, a
        // line of 120 bytes would make 1000070, and WithinOverBoundReply decides.
        const std::string line = BotChat(hub, "Not delivered: " + std::string(what) + " of " + Number(bytes) +
                                                  " bytes, more than this hub holds for one client (" +
                                                  Number(hub.options.maxQueuedTotal) + " bytes).");
        // Told for each ask: past the bound, only while it holds little.
        if (HeldBytes(hub.delivery) + line.size() <= hub.options.maxQueuedTotal ||
            WithinOverBoundReply(client.outbox, line.size()))
            QueueCopy(client.outbox.queue, line);
        return;
    }
    if (!MarkRefused(client.outbox, now))
        return;
    HubLog(hub.log, "not delivered to client %d (%s): %.*s of %lu bytes: %s", client.id,
           ForLog(client.nick, hub.log.bytes).text, static_cast<int>(what.size()), what.data(),
           static_cast<unsigned long>(bytes), why.c_str());
    Tell(client, hub,
         "Not delivered: " + std::string(what) + " of " + Number(bytes) +
             " bytes; this hub holds all it can for its clients. Take what waits for you, or be disconnected in " +
             Number(hub.options.maxLagSeconds) + " s.");
}

// append runs only after the verdict, so callers make their copy inside it and a refused message
// costs no copy. The result tells the caller what happened; after OutOfMemory the client has been
// dropped.
template <typename Append>
QueueResult Queue(HubState& hub, Client& client, std::size_t bytes, std::size_t cost, std::string_view what,
                  uint32_t now, Append append)
{
    // Comes before everything else, so nothing is queued behind the last bytes of a client on its
    // way out, and no refusal is noted for it.
    if (IsLeaving(client))
        return QueueResult::Leaving;
    // Nothing to send counts as done, without a piece in the queue.
    if (bytes == 0)
        return QueueResult::Queued;
    const QueueResult result = QueueVerdict(hub.delivery, client.outbox, bytes, cost, hub.options.maxQueuedTotal);
    // NoteRefusal is inside as well because it builds strings; if that fails, the caller gets
    // OutOfMemory in place of the refusal.
    try {
        if (result == QueueResult::Queued) {
            append();
            return result;
        }
        NoteRefusal(hub, client, result, bytes, cost, what, now);
    } catch (const std::bad_alloc&) {
        // Memory has just run out: the reason is made on the stack.
        char why[160];
        // what is cut at 64 characters so that the number behind it fits: 34 + 64 + 4 + 20 + 13
        // make 135 at most, within the 160.
        if (std::snprintf(why, sizeof why, "the hub ran out of memory queuing %.*s of %zu bytes for it",
                          static_cast<int>(std::min<std::size_t>(what.size(), 64)), what.data(), bytes) < 0)
            why[0] = '\0';
        DropClient(hub, client, why);
        return QueueResult::OutOfMemory;
    }
    return result;
}

}  // namespace

QueueResult QueueToClient(HubState& hub, Client& client, std::string_view bytes, uint32_t now, std::string_view what)
{
    // Large bytes are looked up among the blocks already held, so a second client asking for the
    // same list costs one piece and no copy. A client on its way out skips the search and is
    // turned away by the last Queue below.
    if (bytes.size() >= SHARE_LARGE_FROM && !IsLeaving(client)) {
        if (SharedBlock held = HeldLargeBlock(hub.delivery, bytes))
            return QueueBlockToClient(hub, client, held, now, what);
        return Queue(hub, client, bytes.size(), bytes.size() + OUTPUT_PIECE_COST, what, now, [&] {
            SharedBlock block = MakeSharedBlock(hub.delivery.heldOutput, std::string(bytes));
            QueueShared(client.outbox.queue, block);
            // Remembered only once it is queued, so a refused message leaves no block behind to be
            // found.
            RememberLargeBlock(hub.delivery, block);
        });
    }
    return Queue(hub, client, bytes.size(), CopyCost(client.outbox.queue, bytes), what, now,
                 [&] { QueueCopy(client.outbox.queue, bytes); });
}

QueueResult QueueBlockToClient(HubState& hub, Client& client, const SharedBlock& block, uint32_t now,
                               std::string_view what)
{
    // The block is held already: queuing it costs the piece alone.
    return Queue(hub, client, block->size(), OUTPUT_PIECE_COST, what, now,
                 [&] { QueueShared(client.outbox.queue, block); });
}

// make is called only when the verdict allows it, so a refused block is never built. size must
// therefore be known beforehand and match what make returns, as the verdict and the messages go by
// it.
QueueResult QueueNewBlock(HubState& hub, Client& client, std::size_t size, const std::function<SharedBlock()>& make,
                          uint32_t now, std::string_view what)
{
    return Queue(hub, client, size, size + OUTPUT_BLOCK_COST + OUTPUT_PIECE_COST, what, now,
                 [&] { QueueShared(client.outbox.queue, make()); });
}

void QueueToAll(HubState& hub, std::string_view bytes, LoginStage atLeast, uint32_t now)
{
    // From SHARE_FROM bytes on, all clients share one block and each adds only a piece; shorter
    // messages are copied into each queue, where they can join the block at its end. This
    // function's own hold ends on return, so a block that no client accepted is freed then.
    SharedBlock block;
    if (bytes.size() >= SHARE_FROM) {
        try {
            block = MakeSharedBlock(hub.delivery.heldOutput, std::string(bytes));
        } catch (const std::bad_alloc&) {
            HubLog(hub.log, "not delivered to anyone: a message of %lu bytes: the hub ran out of memory",
                   static_cast<unsigned long>(bytes.size()));
            return;
        }
    }
    for (auto& client : hub.clients) {
        // Stages are compared by their order, so later stages than atLeast get the message too.
        if (client->stage < atLeast)
            continue;
        if (block)
            QueueBlockToClient(hub, *client, block, now);
        else
            QueueToClient(hub, *client, bytes, now);
    }
}

std::string RefusalReason(const HubState& hub, QueueResult result, std::size_t bytes)
{
    switch (result) {
    case QueueResult::NeverFits:
        return "more than the hub's bound of " + Number(hub.options.maxQueuedTotal) +
               " bytes on everything it holds for its clients";
    case QueueResult::OverTotal:
        return "the hub holds " + Number(HeldBytes(hub.delivery)) + " bytes for its clients; with these " +
               Number(bytes) + " it would be over the hub's bound of " + Number(hub.options.maxQueuedTotal);
    case QueueResult::Leaving:
        return "the client is on its way out";
    case QueueResult::OutOfMemory:
        return "the hub ran out of memory";
    case QueueResult::Queued:
        break;
    }
    return "";
}

bool IsBehind(const HubState& hub, const Client& client)
{
    return IsBehind(client.outbox, hub.options.maxQueue);
}

std::size_t RoomToRead(const HubState& hub, const Client& client, std::size_t size)
{
    return RoomToRead(hub.delivery, client.outbox, client.inbox.bytes.empty(), size, hub.options.maxQueuedTotal);
}

namespace {

void DropIfBehind(HubState& hub, Client& client, uint32_t now)
{
    // A client can be dropped here although it took bytes: FellBehind means that more came in than
    // it took away, so it would not catch up at this pace.
    const ProgressVerdict verdict = CheckBehind(client.pace, client.outbox, hub.options.maxQueue, LagLimitMs(hub), now);
    if (verdict.progress == Progress::CaughtUp)
        client.inbox.unfinishedSince = now;  // its input was not read meanwhile
    if (verdict.progress != Progress::TookNothing && verdict.progress != Progress::FellBehind)
        return;
    const std::string seconds = Number(hub.options.maxLagSeconds);
    const std::string waiting = Number(client.outbox.queue.bytes) + " bytes wait for it (over the bound of " +
                                Number(hub.options.maxQueue) + ")";
    if (verdict.progress == Progress::TookNothing)
        DropClient(hub, client, "it took nothing in " + seconds + " s of the " + waiting);
    else
        DropClient(hub, client,
                   "it took " + std::to_string(verdict.taken) + " bytes in " + seconds +
                       " s but fell further behind: " + waiting);
}

// Reaches clients whose queue is within maxQueue, which DropIfBehind leaves alone: they were
// refused bytes and have since taken nothing of what waits.
void DropIfRefused(HubState& hub, Client& client, uint32_t now)
{
    if (CheckRefused(client.outbox, LagLimitMs(hub), now).progress != Progress::RefusedTookNothing)
        return;
    DropClient(hub, client,
               "it took nothing in " + Number(hub.options.maxLagSeconds) + " s of the " +
                   Number(client.outbox.queue.bytes) + " bytes waiting for it while bytes for it were not delivered");
}

void CheckUnfinished(HubState& hub, Client& client, uint32_t now)
{
    // Only time the client itself let pass counts: whole messages still waiting are held up by the
    // hub, and while it is behind its input is not read. An age of exactly the limit is already
    // enough to drop it.
    if (client.inbox.bytes.empty() || client.inbox.messagesWaiting || client.pace.behind ||
        now - client.inbox.unfinishedSince < LagLimitMs(hub))
        return;
    DropClient(hub, client,
               "an unfinished message of " + Number(client.inbox.bytes.size()) + " bytes, begun over " +
                   Number(hub.options.maxLagSeconds) + " s ago");
}

}  // namespace

void CheckProgress(HubState& hub, Client& client, uint32_t now)
{
    if (IsLeaving(client))
        return;
    // Goes before CheckUnfinished: for a client that just caught up it moves unfinishedSince to
    // now, and the unfinished message then gets the full limit from there.
    DropIfBehind(hub, client, now);
    DropIfRefused(hub, client, now);
    CheckUnfinished(hub, client, now);
}
