#include "client_writes.h"

void WriteToClient(Client& client, std::vector<char>& gathered, std::size_t share, const ConnectionSender& sender)
{
    std::size_t sentThisRound = 0;
    while (client.outbox.queue.bytes > 0 && sentThisRound < share) {
        std::string_view next = NextOutput(client.outbox.queue);
        if (next.size() < SEND_SIZE)
            next =
                std::string_view(gathered.data(), GatherOutput(client.outbox.queue, gathered.data(), gathered.size()));
        else
            next = next.substr(0, SEND_SIZE);
        const SendResult sent = sender.send(sender.context, client.connection, next);
        if (sent.status != SendStatus::Sent) {
            if (sent.status == SendStatus::Failed)
                MarkForClosing(client, "connection failed while sending");
            return;
        }
        TakeWritten(client.outbox, sent.bytes);
        sentThisRound += sent.bytes;
        if (sent.bytes < next.size())
            return;  // its kernel holds no more for now
    }
}

void WriteRound(HubState& hub, bool (*toBeWritten)(const Client& client, const void* context), const void* context,
                std::vector<char>& gathered, const ConnectionSender& sender, std::size_t othersAtMost)
{
    for (const auto& client : hub.clients)
        if (client->outbox.answered && toBeWritten(*client, context))
            WriteToClient(*client, gathered, SHARE_OF_A_ROUND, sender);
    const std::size_t count = hub.clients.size();
    const std::size_t first = ClientIndexOf(hub, hub.delivery.writeResumeAt);
    std::size_t written = 0;
    hub.delivery.writeResumeAt = 0;
    for (std::size_t served = 0; served < count; ++served) {
        Client& client = *hub.clients[(first + served) % count];
        if (client.outbox.answered || !toBeWritten(client, context))
            continue;
        if (written == othersAtMost) {
            hub.delivery.writeResumeAt = client.id;
            break;
        }
        WriteToClient(client, gathered, SHARE_OF_A_ROUND, sender);
        ++written;
    }
    for (const auto& client : hub.clients)
        client->outbox.answered = false;
}
