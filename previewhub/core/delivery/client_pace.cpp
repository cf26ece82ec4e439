#include "delivery.h"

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

bool MyInfoChangeAllowed(const ClientPace& pace, uint32_t now)
{
    return !pace.myInfoRelayed || now - pace.myInfoAt >= MYINFO_INTERVAL_MS;
}

bool NickListAllowed(const ClientPace& pace, uint32_t now)
{
    return !pace.nickListSent || now - pace.nickListAt >= NICK_LIST_INTERVAL_MS;
}
