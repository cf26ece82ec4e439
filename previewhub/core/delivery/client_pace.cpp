#include "delivery.h"

#include <algorithm>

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

bool TakeChatAllowance(ClientPace& pace, std::size_t bytes, uint32_t now) noexcept
{
    if (pace.chatCounted) {
        const uint64_t grown = static_cast<uint64_t>(now - pace.chatCountedAt) * CHAT_RATE / 1000;
        pace.chatAllowance = static_cast<std::size_t>(std::min<uint64_t>(CHAT_BURST, pace.chatAllowance + grown));
    }
    pace.chatCounted = true;
    pace.chatCountedAt = now;
    // One longer than the burst goes once the allowance is whole.
    const std::size_t needed = std::min(bytes, CHAT_BURST);
    if (pace.chatAllowance >= needed) {
        pace.chatAllowance -= needed;
        pace.chatHeld = false;
        return true;
    }
    pace.chatHeld = true;
    pace.chatHeldUntil = now + static_cast<uint32_t>((needed - pace.chatAllowance) * uint64_t{1000} / CHAT_RATE + 1);
    return false;
}

bool ChatHeld(const ClientPace& pace, uint32_t now)
{
    return pace.chatHeld && static_cast<int32_t>(pace.chatHeldUntil - now) > 0;
}
