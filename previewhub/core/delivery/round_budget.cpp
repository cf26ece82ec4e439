/*
 * Keeps the account of one round of work: the messages handled, the bytes charged and whether an
 * oversized piece of work has gone through. RoundAffords only asks; nothing is spent until
 * ChargeRound or ChargeMessage is called. The client to resume at is kept outside the round's
 * record, so it outlives StartNextRound.
 */
#include "delivery.h"

#include <algorithm>

std::size_t HeldBytes(const Delivery& delivery)
{
    return delivery.heldOutput.bytes + delivery.inputBytes;
}

void BeginRound(Delivery& delivery, int clientsWithWork)
{
    delivery.round.clientsWithWork = clientsWithWork;
}

void StartNextRound(Delivery& delivery)
{
    // This replaces the count of clients with work too, so BeginRound has to set it again before
    // MessagesShare can divide by it.
    delivery.round = RoundWork{};
}

bool RoundSpent(const Delivery& delivery)
{
    return delivery.round.messages >= ROUND_MESSAGES;
}

bool RoundAffords(const Delivery& delivery, std::size_t bytes)
{
    if (bytes <= SMALL_WORK)
        return true;
    // Work this large would fit in no round, so one piece of it is let through in each.
    if (bytes >= ROUND_BYTES)
        return !delivery.round.oversizedDone;
    // Small work is charged without being held back, so the bytes may pass ROUND_BYTES; std::min
    // keeps the unsigned subtraction from wrapping then.
    return delivery.round.bytes == 0 || bytes <= ROUND_BYTES - std::min(delivery.round.bytes, ROUND_BYTES);
}

void ChargeRound(Delivery& delivery, std::size_t bytes)
{
    if (bytes >= ROUND_BYTES)
        delivery.round.oversizedDone = true;
    else
        delivery.round.bytes += bytes;
}

void ChargeMessage(Delivery& delivery)
{
    ++delivery.round.messages;
}

std::size_t BroadcastCost(std::size_t bytes, std::size_t clients)
{
    // For 10 clients, 5000 bytes are shared and cost 5000, while 1000 bytes are copied and cost
    // 10000.
    return bytes >= SHARE_FROM ? bytes : bytes * clients;
}

void NoteDeferred(Delivery& delivery, int32_t clientId)
{
    if (delivery.round.deferred)
        return;
    delivery.round.deferred = true;
    delivery.resumeAt = clientId;
}

int MessagesShare(const Delivery& delivery, bool loggedIn)
{
    // Not counted (a session driven without the loop): the smallest share.
    if (delivery.round.clientsWithWork <= 0)
        return MESSAGES_PER_SHARE;
    const int share = std::max(1, ROUND_MESSAGES / delivery.round.clientsWithWork);
    return loggedIn ? share : std::max(share, LOGIN_MESSAGES);
}
