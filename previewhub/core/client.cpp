/*
 * Records on the client that it is on its way out, by refusal or by a reason; sending and closing
 * happen elsewhere.
 */
#include "client.h"

#include <new>

bool IsLeaving(const Client& client)
{
    return client.closing.refusing || !client.closing.reason.empty();
}

void MarkForClosing(Client& client, std::string_view reason)
{
    if (!client.closing.reason.empty())
        return;
    try {
        // An empty reason would leave the client unmarked, so "closed" replaces it.
        client.closing.reason = reason.empty() ? std::string_view("closed") : reason;
    } catch (const std::bad_alloc&) {
        // Short enough to need no allocation: the client is marked whatever.
        client.closing.reason = "closed";
    }
}

void StartRefusing(Client& client, uint32_t now)
{
    client.closing.refusing = true;
    client.closing.refusingSince = now;
}
