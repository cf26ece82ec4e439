/*
 * Answers chat lines that begin with "!". RunChatCommand isolates the command word and looks it up
 * among the registered commands; a hit runs the handler through FireRegistered, and otherwise the
 * word help gets the hub's own list. BotMessage wraps text as a chat message from the bot. A
 * handler's reply is measured through counters in the shared hub state, which are zeroed before
 * the call and logged after it.
 */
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

// The hub's own !help: every registered help line, in registration order.
void AnswerHelp(Client& client, bool privately)
{
    const auto& lines = Hub().registrations.helpLines;
    std::string text = lines.empty() ? "No commands are registered." : "Commands:";
    for (const RegisteredHelpLine& line : lines)
        text += "\r\n" + line.text;
    std::string reply = BotMessage(client, text, privately);
    QueueToClient(client, reply);
    HubLog("%s ran !help %s: %u help line(s), reply %u bytes", client.nick.c_str(), Where(privately),
           static_cast<unsigned>(lines.size()), static_cast<unsigned>(reply.size()));
}

} // namespace

std::string BotMessage(const Client& client, std::string_view text, bool privately)
{
    const std::string& bot = Hub().botNick;
    // Only the text is escaped; the closing | ends the message and must stay raw.
    std::string chat = "<" + bot + "> " + EscapeChatText(text) + "|";
    return privately ? "$To: " + client.nick + " From: " + bot + " $" + chat : chat;
}

bool RunChatCommand(Client& client, std::string_view text, bool privately)
{
    std::string word = UnescapeChatText(FirstWord(text));
    if (word.size() < 2 || word[0] != '!')
        return false;
    // A view into word, which therefore has to outlive it; "!help" gives "help".
    std::string_view name = std::string_view(word).substr(1);
    // Looked up before the built-in, so a registered help command replaces the hub's own.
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
