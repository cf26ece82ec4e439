/*
 * Puts together the bot's NMDC lines, escaping the text but not the nicks.
 */
#include "bot_text.h"

#include "nmdc_text.h"

std::string BotChat(const HubState& hub, std::string_view text)
{
    return "<" + hub.options.botNick + "> " + EscapeChatText(text) + "|";
}

std::string PrivatePrefix(const HubState& hub, const Client& client)
{
    return "$To: " + client.nick + " From: " + hub.options.botNick + " $";
}

std::string BotMessage(const HubState& hub, const Client& client, std::string_view text, bool privately)
{
    // For nick ann and bot Hub, "hi" sent privately becomes "$To: ann From: Hub $<Hub> hi|".
    return privately ? PrivatePrefix(hub, client) + BotChat(hub, text) : BotChat(hub, text);
}
