#include "command_dispatch.h"

#include "bot_text.h"
#include "hub_log.h"
#include "nmdc_text.h"
#include "queue_bounds.h"

namespace {

const char* Where(bool privately)
{
    return privately ? "in a private message" : "in main chat";
}

void FireRegistered(HubState& hub, Client& client, const RegisteredCommand& command, bool privately, uint32_t now)
{
    // The handler's SendTo calls reach the state through the plug-in's
    // bridge, and note what they did here.
    hub.handler = HandlerRun{};
    hub.handler.now = now;
    // Copies: the handler may unregister the command it runs.
    const int32_t commandId = command.id;
    const std::string word = command.word;
    command.handler(commandId, client.id, 0, 0, privately ? 1 : 0);
    const HandlerRun& run = hub.handler;
    if (run.refusals == 0) {
        HubLog(hub.log, "%s ran !%s %s: command %d, reply %u bytes in %d message(s)", client.nick.c_str(), word.c_str(),
               Where(privately), commandId, static_cast<unsigned>(run.bytesSent), run.sends);
        return;
    }
    HubLog(hub.log,
           "%s ran !%s %s: command %d, reply %u bytes in %d message(s); not delivered: %u bytes in %d message(s): %s",
           client.nick.c_str(), word.c_str(), Where(privately), commandId, static_cast<unsigned>(run.bytesSent),
           run.sends, static_cast<unsigned>(run.bytesRefused), run.refusals, run.refusedWhy.c_str());
}

// The bot's chat line with every registered help line, in registration
// order: one block, shared by every client that asks.
const SharedBlock& HelpList(HubState& hub)
{
    const auto& lines = hub.registrations.helpLines;
    if (!IsCurrent(hub.helpList, hub.registrations, lines.size())) {
        std::string text = lines.empty() ? "No commands are registered." : "Commands:";
        for (const auto& [id, line] : lines)
            text += "\r\n" + line.text;
        StoreCurrent(hub, hub.helpList, lines.size(), BotChat(hub, text));
    }
    return hub.helpList.block;
}

void AnswerHelp(HubState& hub, Client& client, bool privately, uint32_t now)
{
    const SharedBlock& list = HelpList(hub);
    std::size_t bytes = list->size();
    if (privately) {
        const std::string prefix = PrivatePrefix(hub, client);
        QueueToClient(hub, client, prefix, now);
        bytes += prefix.size();
    }
    QueueBlockToClient(hub, client, list, now, "the help list");
    HubLog(hub.log, "%s ran !help %s: %u help line(s), reply %u bytes", client.nick.c_str(), Where(privately),
           static_cast<unsigned>(hub.registrations.helpLines.size()), static_cast<unsigned>(bytes));
}

}  // namespace

bool RunChatCommand(HubState& hub, Client& client, std::string_view text, bool privately, uint32_t now)
{
    std::string word = UnescapeChatText(FirstWord(text));
    if (word.size() < 2 || word[0] != '!')
        return false;
    std::string_view name = std::string_view(word).substr(1);
    if (const RegisteredCommand* command = FindCommand(hub.registrations, name)) {
        FireRegistered(hub, client, *command, privately, now);
        return true;
    }
    if (name == "help") {
        AnswerHelp(hub, client, privately, now);
        return true;
    }
    return false;
}
