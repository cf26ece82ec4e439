#include "client.h"

void TakeWritten(ClientOutbox& outbox, std::size_t written)
{
    TakeOutput(outbox.queue, written);
    outbox.bytesWritten += written;
}

void MarkPace(ClientPace& pace, const ClientOutbox& outbox, uint32_t now)
{
    pace.behindSince = now;
    pace.queuedAtMark = outbox.queue.bytes;
    pace.writtenAtMark = outbox.bytesWritten;
}

bool IsLeaving(const Client& client)
{
    return client.closing.refusing || !client.closing.reason.empty();
}

void MarkForClosing(Client& client, std::string_view reason)
{
    if (client.closing.reason.empty())
        client.closing.reason = reason.empty() ? std::string("closed") : std::string(reason);
}

void StartRefusing(Client& client, uint32_t now)
{
    client.closing.refusing = true;
    client.closing.refusingSince = now;
}
