#include "command_dispatch.h"

#include "hub_log.h"
#include "nmdc_text.h"

namespace {

const char* Where(bool privately)
{
    return privately ? "in a private message" : "in main chat";
}

void FireRegistered(Client& client, const RegisteredCommand& command, bool privately)
{
    HubState& hub = Hub();
    hub.handlerBytesSent = 0;
    hub.handlerSends = 0;
    // Copies: the handler may unregister the command it runs.
    const int32_t commandId = command.id;
    const std::string word = command.word;
    command.handler(commandId, client.id, 0, 0, privately ? 1 : 0);
    HubLog("%s ran !%s %s: command %d, reply %u bytes in %d message(s)", client.nick.c_str(), word.c_str(),
           Where(privately), commandId, static_cast<unsigned>(hub.handlerBytesSent), hub.handlerSends);
}

std::string PrivatePrefix(const Client& client)
{
    return "$To: " + client.nick + " From: " + Hub().botNick + " $";
}

// The bot's chat line with every registered help line, in registration
// order: one block, shared by every client that asks.
const SharedBlock& HelpList()
{
    HubState& hub = Hub();
    const auto& lines = hub.registrations.helpLines;
    if (!IsCurrent(hub.helpList, hub.registrations, lines.size())) {
        std::string text = lines.empty() ? "No commands are registered." : "Commands:";
        for (const RegisteredHelpLine& line : lines)
            text += "\r\n" + line.text;
        StoreCurrent(hub.helpList, hub.registrations, lines.size(), BotChat(text));
    }
    return hub.helpList.block;
}

void AnswerHelp(Client& client, bool privately)
{
    const SharedBlock& list = HelpList();
    std::size_t bytes = list->size();
    if (privately) {
        const std::string prefix = PrivatePrefix(client);
        QueueToClient(client, prefix);
        bytes += prefix.size();
    }
    QueueBlockToClient(client, list);
    HubLog("%s ran !help %s: %u help line(s), reply %u bytes", client.nick.c_str(), Where(privately),
           static_cast<unsigned>(Hub().registrations.helpLines.size()), static_cast<unsigned>(bytes));
}

}  // namespace

std::string BotChat(std::string_view text)
{
    return "<" + Hub().botNick + "> " + EscapeChatText(text) + "|";
}

std::string BotMessage(const Client& client, std::string_view text, bool privately)
{
    return privately ? PrivatePrefix(client) + BotChat(text) : BotChat(text);
}

bool RunChatCommand(Client& client, std::string_view text, bool privately)
{
    std::string word = UnescapeChatText(FirstWord(text));
    if (word.size() < 2 || word[0] != '!')
        return false;
    std::string_view name = std::string_view(word).substr(1);
    if (const RegisteredCommand* command = FindCommand(Hub().registrations, name)) {
        FireRegistered(client, *command, privately);
        return true;
    }
    if (name == "help") {
        AnswerHelp(client, privately);
        return true;
    }
    return false;
}
