#include "delivery.h"

void WriteOutbox(ClientOutbox& outbox, ConnectionHandle connection, std::vector<char>& gathered, std::size_t share,
                 const ConnectionSender& sender)
{
    std::size_t sentThisRound = 0;
    while (outbox.queue.bytes > 0 && sentThisRound < share) {
        std::string_view next = NextOutput(outbox.queue);
        if (next.size() < SEND_SIZE)
            next = std::string_view(gathered.data(), GatherOutput(outbox.queue, gathered.data(), gathered.size()));
        else
            next = next.substr(0, SEND_SIZE);
        const SendResult sent = sender.send(sender.context, connection, next);
        if (sent.status != SendStatus::Sent) {
            if (sent.status == SendStatus::Failed)
                outbox.sendFailed = true;
            return;
        }
        TakeWritten(outbox, sent.bytes);
        sentThisRound += sent.bytes;
        if (sent.bytes < next.size())
            return;  // its kernel holds no more for now
    }
}

namespace {

// Where the client of this id is in the hub's order; the first when it has gone.
std::size_t IndexOf(const WriteTargets& targets, int32_t id)
{
    for (std::size_t i = 0; i < targets.count; ++i)
        if (targets.at(targets.context, i).id == id)
            return i;
    return 0;
}

void Write(const WriteTarget& target, std::vector<char>& gathered, const ConnectionSender& sender)
{
    WriteOutbox(*target.outbox, target.connection, gathered, SHARE_OF_A_ROUND, sender);
}

}  // namespace

void WriteOutboxes(Delivery& delivery, const WriteTargets& targets, std::vector<char>& gathered,
                   const ConnectionSender& sender, std::size_t othersAtMost)
{
    const std::size_t count = targets.count;
    for (std::size_t i = 0; i < count; ++i) {
        const WriteTarget target = targets.at(targets.context, i);
        if (target.outbox->answered && targets.toBeWritten(targets.context, i))
            Write(target, gathered, sender);
    }
    const std::size_t first = IndexOf(targets, delivery.writeResumeAt);
    std::size_t written = 0;
    delivery.writeResumeAt = 0;
    for (std::size_t served = 0; served < count; ++served) {
        const std::size_t index = (first + served) % count;
        const WriteTarget target = targets.at(targets.context, index);
        if (target.outbox->answered || !targets.toBeWritten(targets.context, index))
            continue;
        if (written == othersAtMost) {
            delivery.writeResumeAt = target.id;
            break;
        }
        Write(target, gathered, sender);
        ++written;
    }
    for (std::size_t i = 0; i < count; ++i)
        targets.at(targets.context, i).outbox->answered = false;
}
