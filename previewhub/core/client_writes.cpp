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
