#include "hub_round.h"

#include "eviction.h"
#include "hub_log.h"
#include "nmdc_session.h"
#include "queue_bounds.h"

#include <string>

namespace {

// A refused client that does not take its last messages is cut off after this.
constexpr uint32_t CLOSING_GRACE_MS = 5000;

void CloseUnfinishedLogin(HubState& hub, Client& client, uint32_t now)
{
    if (IsLeaving(client) || client.stage == LoginStage::LoggedIn || now - client.connectedAt <= LoginTimeoutMs(hub))
        return;
    const std::string seconds = std::to_string(hub.options.loginTimeoutSeconds);
    HubLog(hub.log, "closing connection %d (%s): no login within %s s", client.id, client.address.c_str(),
           seconds.c_str());
    RefuseClient(hub, client, "No login within " + seconds + " seconds: disconnected.", "", now);
}

void LogClosed(const HubState& hub, const Client& client)
{
    if (client.stage >= LoginStage::Validated)
        HubLog(hub.log, "logout: %s (client %d): %s", ForLog(client.nick, hub.log.bytes).text, client.id,
               client.closing.reason.c_str());
    else
        HubLog(hub.log, "connection %d (%s) closed before login: %s", client.id, client.address.c_str(),
               client.closing.reason.c_str());
}

// Closes the marked clients. Queuing their $Quit to the others refuses
// rather than drops, but should it mark another (out of memory), that one
// goes too.
void CloseMarked(HubState& hub, uint32_t now, std::vector<ConnectionHandle>& closed)
{
    for (bool more = true; more;) {
        more = false;
        for (auto& client : hub.clients) {
            if (client->closing.reason.empty() || client->closing.closed)
                continue;
            LogClosed(hub, *client);
            closed.push_back(client->connection);
            FreeClientBuffers(hub, *client);
            client->closing.closed = true;
            client->closing.quitPending = client->stage >= LoginStage::Validated;
            if (client->closing.quitPending)
                hub.nickList.reset();
            more = true;
        }
        for (auto& client : hub.clients)
            if (client->closing.quitPending) {
                client->closing.quitPending = false;
                QueueToAll(hub, "$Quit " + client->nick + "|", LoginStage::Validated, now);
            }
    }
    std::erase_if(hub.clients, [](const std::unique_ptr<Client>& client) { return client->closing.closed; });
}

}  // namespace

void EndRound(HubState& hub, uint32_t now, std::vector<ConnectionHandle>& closed)
{
    for (auto& held : hub.clients) {
        Client& client = *held;
        if (client.closing.refusing && client.closing.reason.empty() &&
            (client.outbox.queue.bytes == 0 || now - client.closing.refusingSince > CLOSING_GRACE_MS))
            MarkForClosing(client, "refused");
        CloseUnfinishedLogin(hub, client, now);
        CheckProgress(hub, client, now);
    }
    EvictLargestHolders(hub, now);
    CloseMarked(hub, now, closed);
    // What was held for its interval goes first in the next round's work.
    StartNextRound(hub.delivery);
    ReleaseHeldChanges(hub, now);
}

void CloseEveryClient(HubState& hub, std::vector<ConnectionHandle>& closed)
{
    for (auto& client : hub.clients) {
        // Its connection was handed over already, by a round's end that ran
        // out of memory before it could remove the client.
        if (client->closing.closed)
            continue;
        MarkForClosing(*client, "hub stopping");
        LogClosed(hub, *client);
        closed.push_back(client->connection);
        FreeClientBuffers(hub, *client);
    }
    hub.clients.clear();
    hub.nickList.reset();
}
