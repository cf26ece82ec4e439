/*
 * Limits output queues in two ways: by the bytes they hold together, and by how one client's own
 * queue moves over time. Both paths end in DropClient. The second keeps its state in the Client,
 * so CheckProgress must be called repeatedly: the first call over the bound starts a period, and a
 * later one judges it.
 */
#include "queue_bounds.h"

#include "hub_log.h"
#include "nmdc_session.h"

#include <cstdio>

namespace {

// Dropping a client queues its $Quit to the others, which comes back here.
bool enforcing = false;

struct EnforcingNow {
    EnforcingNow() { enforcing = true; }
    ~EnforcingNow() { enforcing = false; }
    EnforcingNow(const EnforcingNow&) = delete;
    EnforcingNow& operator=(const EnforcingNow&) = delete;
};

// Clients already gone and those with an empty queue are passed over, so null means there is
// nobody to drop. On a tie the earlier client in the list is returned.
Client* FurthestBehind()
{
    Client* furthest = nullptr;
    for (auto& client : Hub().clients)
        if (!client->gone && client->outbox.bytes > 0 && (!furthest || client->outbox.bytes > furthest->outbox.bytes))
            furthest = client.get();
    return furthest;
}

void MarkProgress(Client& client, uint32_t now)
{
    client.behindSince = now;
    client.queuedAtMark = client.outbox.bytes;
    client.writtenAtMark = client.bytesWritten;
}

}  // namespace

void DropClient(Client& client, const char* why)
{
    if (client.gone)
        return;
    HubLog("dropping client %d (%s, %s): %s", client.id, client.nick.c_str(), client.address.c_str(), why);
    CloseClient(client, "dropped");
}

bool DropFurthestBehind(const char* cause)
{
    Client* furthest = FurthestBehind();
    if (furthest == nullptr)
        return false;
    char why[384];
    std::snprintf(why, sizeof why, "%s; %lu bytes wait for it, the most of any client", cause,
                  static_cast<unsigned long>(furthest->outbox.bytes));
    DropClient(*furthest, why);
    return true;
}

void EnforceTotalBound()
{
    const std::size_t bound = Hub().maxQueuedTotal;
    if (enforcing || HeldOutputBytes() <= bound)
        return;
    // Stays set for the whole loop and is cleared on both ways out, the early return included. The
    // total is measured anew on each pass, because a drop itself queues output to others.
    EnforcingNow guard;
    while (HeldOutputBytes() > bound) {
        char cause[192];
        std::snprintf(cause, sizeof cause, "the output queues hold %lu bytes, over the hub's bound of %lu",
                      static_cast<unsigned long>(HeldOutputBytes()), static_cast<unsigned long>(bound));
        if (!DropFurthestBehind(cause))
            return;
    }
}

void CheckProgress(Client& client, uint32_t now)
{
    if (client.gone || client.closing)
        return;
    const HubState& hub = Hub();
    // Coming back to the bound ends the period, so the next excess starts a fresh one.
    if (client.outbox.bytes <= hub.maxQueuedOutput) {
        client.behind = false;
        return;
    }
    if (!client.behind) {
        client.behind = true;
        MarkProgress(client, now);
        return;
    }
    if (now - client.behindSince < hub.lagLimitMs)
        return;
    // Compares queue lengths, not bytes taken. With a bound of 500 and 900 bytes at the mark, 899
    // now earns a new period measured from 899, while 900 drops the client however much it read
    // meanwhile.
    if (client.outbox.bytes < client.queuedAtMark) {
        MarkProgress(client, now);
        return;
    }
    const unsigned long seconds = hub.lagLimitMs / 1000;
    const uint64_t taken = client.bytesWritten - client.writtenAtMark;
    char why[256];
    if (taken == 0)
        std::snprintf(why, sizeof why,
                      "it took nothing in %lu s of the %lu bytes waiting for it (over the bound of %lu)", seconds,
                      static_cast<unsigned long>(client.outbox.bytes), static_cast<unsigned long>(hub.maxQueuedOutput));
    else
        std::snprintf(why, sizeof why,
                      "it took %llu bytes in %lu s but fell further behind: %lu bytes wait for it (over the bound of "
                      "%lu)",
                      static_cast<unsigned long long>(taken), seconds, static_cast<unsigned long>(client.outbox.bytes),
                      static_cast<unsigned long>(hub.maxQueuedOutput));
    DropClient(client, why);
}
