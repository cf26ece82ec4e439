/*
 * Meters the work one round does for all clients together, and how soon a client may repeat a
 * costly request. RoundSpent and RoundAffords only read the counters, so work that its caller does
 * not charge afterwards goes unseen by later checks.
 */
#include "hub_pace.h"

#include "hub_state.h"

#include <algorithm>

void BeginRound(HubState& hub, int clientsWithWork)
{
    hub.round.clientsWithWork = clientsWithWork;
}

void StartNextRound(HubState& hub)
{
    hub.round = RoundWork{};
}

bool RoundSpent(const HubState& hub)
{
    return hub.round.messages >= ROUND_MESSAGES;
}

bool RoundAffords(const HubState& hub, std::size_t bytes)
{
    if (bytes <= SMALL_WORK)
        return true;
    if (bytes >= ROUND_BYTES)
        return !hub.round.oversizedDone;
    // With 10 MiB charged, 6 MiB more still goes and 7 MiB waits. Small work is let through
    // regardless and can take the total past ROUND_BYTES; without the min, the unsigned
    // subtraction would then wrap to a huge room.
    return hub.round.bytes == 0 || bytes <= ROUND_BYTES - std::min(hub.round.bytes, ROUND_BYTES);
}

void ChargeRound(HubState& hub, std::size_t bytes)
{
    if (bytes >= ROUND_BYTES)
        hub.round.oversizedDone = true;
    else
        hub.round.bytes += bytes;
}

void ChargeMessage(HubState& hub)
{
    ++hub.round.messages;
}

std::size_t BroadcastCost(const HubState& hub, std::size_t bytes)
{
    return bytes >= SHARE_FROM ? bytes : bytes * hub.clients.size();
}

void NoteDeferred(HubState& hub, const Client& client)
{
    // A later client must not overwrite the one that has waited longest.
    if (hub.round.deferred)
        return;
    hub.round.deferred = true;
    hub.resumeAt = client.id;
}

int MessagesShare(const HubState& hub, const Client& client)
{
    // Not counted (a session driven without the loop): the smallest share.
    if (hub.round.clientsWithWork <= 0)
        return MESSAGES_PER_SHARE;
    const int share = std::max(1, ROUND_MESSAGES / hub.round.clientsWithWork);
    return client.stage == LoginStage::LoggedIn ? share : std::max(share, LOGIN_MESSAGES);
}

bool MyInfoChangeAllowed(const ClientPace& pace, uint32_t now)
{
    // Unsigned subtraction stays right when the clock wraps: from 4294966296 to 500 is 1500 ms, so
    // still too soon.
    return !pace.myInfoRelayed || now - pace.myInfoAt >= MYINFO_INTERVAL_MS;
}

bool NickListAllowed(const ClientPace& pace, uint32_t now)
{
    return !pace.nickListSent || now - pace.nickListAt >= NICK_LIST_INTERVAL_MS;
}
