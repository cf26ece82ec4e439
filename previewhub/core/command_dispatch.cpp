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

// Log lines about asks refused at once for the same command: one in this long.
constexpr uint32_t REFUSED_AGAIN_LOG_MS = 10000;

// The command's cost record, all of them forgotten once the registrations change.
CommandCost& CostOf(HubState& hub, int32_t commandId)
{
    if (hub.delivery.commandCostsLastId != hub.registrations.lastId) {
        hub.delivery.commandCosts.clear();
        hub.delivery.commandCostsLastId = hub.registrations.lastId;
    }
    return hub.delivery.commandCosts[commandId];
}

// A command whose reply was larger than the bound is refused at once: the
// plug-in would only make the same reply again. The log counts the asks.
void RefuseAgain(HubState& hub, Client& client, const std::string& word, CommandCost& cost, bool privately,
                 uint32_t now)
{
    const std::string bound = std::to_string(hub.options.maxQueuedTotal);
    const std::string bytes = std::to_string(cost.neverFitsBytes);
    QueueToClient(hub, client,
                  BotMessage(hub, client,
                             "Not delivered: a reply of " + bytes +
                                 " bytes, more than this hub holds for one client (" + bound + " bytes).",
                             privately),
                  now, "a reply");
    ++cost.refusedAgain;
    if (now - cost.loggedAt < REFUSED_AGAIN_LOG_MS)
        return;
    HubLog(hub.log,
           "!%s: its reply of %s bytes is more than the hub's bound of %s bytes; %u more ask(s) refused since the "
           "last line, without running it",
           word.c_str(), bytes.c_str(), bound.c_str(), static_cast<unsigned>(cost.refusedAgain));
    cost.refusedAgain = 0;
    cost.loggedAt = now;
}

void FireRegistered(HubState& hub, Client& client, const RegisteredCommand& command, bool privately, uint32_t now)
{
    // Copies: the handler may unregister the command it runs.
    const int32_t commandId = command.id;
    const std::string word = command.word;
    if (hub.delivery.commandCostsLastId == hub.registrations.lastId) {
        const auto known = hub.delivery.commandCosts.find(commandId);
        if (known != hub.delivery.commandCosts.end() && known->second.neverFitsBytes > 0) {
            RefuseAgain(hub, client, word, known->second, privately, now);
            return;
        }
    }
    // The handler's SendTo calls reach the state through the plug-in's
    // bridge, and note what they did here.
    hub.handler = HandlerRun{};
    hub.handler.now = now;
    command.handler(commandId, client.id, 0, 0, privately ? 1 : 0);
    const HandlerRun& run = hub.handler;
    const std::size_t replyBytes = run.bytesSent + run.bytesRefused;
    ChargeRound(hub.delivery, replyBytes);
    // Only what may have to wait for room, or be refused at once, is kept.
    if (replyBytes >= LARGE_REPLY || run.neverFitsBytes > 0) {
        CommandCost& cost = CostOf(hub, commandId);
        cost.replyBytes = replyBytes;
        if (run.neverFitsBytes > 0 && run.bytesSent == 0) {
            cost.neverFitsBytes = run.neverFitsBytes;
            cost.loggedAt = now;
        }
    } else if (hub.delivery.commandCostsLastId == hub.registrations.lastId) {
        hub.delivery.commandCosts.erase(commandId);
    }
    if (run.refusals == 0) {
        HubLog(hub.log, "%s ran !%s %s: command %d, reply %u bytes in %d message(s)",
               ForLog(client.nick, hub.log.bytes).text, word.c_str(), Where(privately), commandId,
               static_cast<unsigned>(run.bytesSent), run.sends);
        return;
    }
    HubLog(hub.log,
           "%s ran !%s %s: command %d, reply %u bytes in %d message(s); not delivered: %u bytes in %d message(s): %s",
           ForLog(client.nick, hub.log.bytes).text, word.c_str(), Where(privately), commandId,
           static_cast<unsigned>(run.bytesSent), run.sends, static_cast<unsigned>(run.bytesRefused), run.refusals,
           run.refusedWhy.c_str());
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
    HubLog(hub.log, "%s ran !help %s: %u help line(s), reply %u bytes", ForLog(client.nick, hub.log.bytes).text,
           Where(privately), static_cast<unsigned>(hub.registrations.helpLines.size()), static_cast<unsigned>(bytes));
}

}  // namespace

ChatCommand FindChatCommand(const HubState& hub, std::string_view text) noexcept
{
    ChatCommand command;
    command.word = FirstWord(text);
    if (command.word.size() < 2 || (command.word[0] != '!' && command.word[0] != '&'))
        return command;
    // The word as it came, not unescaped: this allocates nothing, so it
    // cannot fail between taking a message and handling it. A word written
    // with escapes is looked up only when it runs.
    if (command.word.find('&') != std::string_view::npos) {
        command.escaped = true;
        return command;
    }
    const std::string_view name = command.word.substr(1);
    command.registered = FindCommand(hub.registrations, name);
    command.help = command.registered == nullptr && name == "help";
    return command;
}

bool MayBeCommand(const ChatCommand& command)
{
    return command.registered != nullptr || command.help || command.escaped;
}

std::size_t PredictedReplyBytes(const HubState& hub, const ChatCommand& command) noexcept
{
    if (command.registered == nullptr || hub.delivery.commandCostsLastId != hub.registrations.lastId)
        return 0;
    const auto cost = hub.delivery.commandCosts.find(command.registered->id);
    // Refused at once, at no cost.
    return cost == hub.delivery.commandCosts.end() || cost->second.neverFitsBytes > 0 ? 0 : cost->second.replyBytes;
}

bool RunChatCommand(HubState& hub, Client& client, const ChatCommand& command, bool privately, uint32_t now)
{
    const RegisteredCommand* registered = command.registered;
    bool help = command.help;
    if (command.escaped) {
        const std::string word = UnescapeChatText(command.word);
        if (word.size() < 2 || word[0] != '!')
            return false;
        const std::string_view name = std::string_view(word).substr(1);
        registered = FindCommand(hub.registrations, name);
        help = registered == nullptr && name == "help";
    }
    if (registered != nullptr) {
        FireRegistered(hub, client, *registered, privately, now);
        return true;
    }
    if (help) {
        AnswerHelp(hub, client, privately, now);
        return true;
    }
    return false;
}
