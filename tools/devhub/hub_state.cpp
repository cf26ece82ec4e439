/*
 * Owns the single HubState and the ways other code finds clients and queues output for them.
 * Nothing is written to a socket here: bytes gather in a client's outbox until the connection loop
 * sends them.
 */
#include "hub_state.h"

#include "hub_log.h"
#include "nmdc_text.h"

HubState& Hub()
{
    static HubState state;
    return state;
}

Client* FindClient(int32_t id)
{
    for (auto& client : Hub().clients)
        if (client->id == id && !client->gone && !client->closing)
            return client.get();
    return nullptr;
}

Client* FindClientByNick(std::string_view nick)
{
    // A closing client still counts here, so its nick stays taken until it is gone.
    for (auto& client : Hub().clients)
        if (!client->gone && client->stage >= LoginStage::Validated && SameNick(client->nick, nick))
            return client.get();
    return nullptr;
}

void QueueToClient(Client& client, std::string_view bytes)
{
    // A client on its way out gets nothing more than it was sent before.
    if (client.gone || client.closing)
        return;
    if (client.outbox.size() + bytes.size() > Hub().maxQueuedOutput) {
        HubLog("dropping client %d (%s): it does not read what is sent to it", client.id, client.nick.c_str());
        // With the outbox empty, the next FinishRound closes the client without waiting out the
        // grace period.
        client.outbox.clear();
        client.closing = true;
        client.closingSince = GetTickCount();
        return;
    }
    client.outbox.append(bytes);
}

void QueueToAll(std::string_view bytes, LoginStage atLeast)
{
    for (auto& client : Hub().clients)
        if (!client->gone && !client->closing && client->stage >= atLeast)
            QueueToClient(*client, bytes);
}
