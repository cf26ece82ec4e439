/*
 * Takes each client from greeting to logout. GreetClient queues a $Lock; HandleClientMessage then
 * lets the stage decide what counts: the right $Key, then an acceptable free nick, and only after
 * that chat, private messages, $MyINFO and list requests. Messages arrive without their closing
 * "|", so whatever is relayed or stored gets it back. A refusal queues its last bytes and sets
 * closing, while CloseClient drops the connection at once and tells the others.
 */
#include "nmdc_session.h"

#include "command_dispatch.h"
#include "hub_log.h"
#include "lock_key.h"
#include "log_text.h"
#include "nmdc_text.h"

#include <windows.h>

#include <string>

namespace {

std::string BotMyInfo()
{
    return "$MyINFO $ALL " + Hub().botNick + " Answers trigger commands$ $LAN(T3)\x01$$0$|";
}

void CheckKey(Client& client, std::string_view key)
{
    // The lock is the one GreetClient stored for this client, so a key made for another
    // connection's lock does not pass. A right key gets no reply; it only moves the stage on.
    if (key != KeyFromLock(client.lock)) {
        HubLog("refused connection %d (%s): wrong $Key", client.id, client.address.c_str());
        RefuseClient(client, "Your client sent a wrong $Key for this hub's $Lock.", "");
        return;
    }
    client.stage = LoginStage::AwaitingNick;
}

void ValidateNick(Client& client, std::string_view nick)
{
    std::string name(nick);
    if (!IsAcceptableNick(nick)) {
        // Escaped here already: a NUL in it would end the log's text.
        char shown[256];
        EscapeForLog(nick, shown, sizeof shown);
        HubLog("refused connection %d (%s): invalid nick \"%s\"", client.id, client.address.c_str(), shown);
        RefuseClient(client, "A nick is 1 to 43 bytes without spaces, control characters or any of $|<>.",
                     "$ValidateDenide " + name + "|");
        return;
    }
    // The search sees only clients at Validated or later, so this client cannot collide with
    // itself. Of two clients asking for the same nick, the first to be handled gets it.
    if (SameNick(nick, Hub().botNick) || FindClientByNick(nick) != nullptr) {
        HubLog("refused connection %d (%s): nick \"%s\" is taken", client.id, client.address.c_str(), name.c_str());
        RefuseClient(client, "The nick " + name + " is taken.", "$ValidateDenide " + name + "|");
        return;
    }
    client.nick = name;
    client.stage = LoginStage::Validated;
    QueueToClient(client, "$Hello " + name + "|");
}

void SendNickList(Client& client)
{
    // With bot "Bot" and clients ann and bob this queues "$NickList Bot$$ann$$bob$$|$OpList
    // Bot$$|", then the bot's $MyINFO and theirs. The asking client is in its own list. One that
    // has sent no $MyINFO yet is listed by nick and adds nothing to infos.
    std::string nicks = "$NickList " + Hub().botNick + "$$";
    std::string infos = BotMyInfo();
    for (const auto& other : Hub().clients) {
        if (other->gone || other->closing || other->stage < LoginStage::Validated)
            continue;
        nicks += other->nick + "$$";
        infos += other->myInfo;
    }
    QueueToClient(client, nicks + "|$OpList " + Hub().botNick + "$$|" + infos);
}

// Every menu entry in one block, shared by every client that logs in.
const SharedBlock& MenuEntries()
{
    HubState& hub = Hub();
    const auto& entries = hub.registrations.userCommands;
    if (!IsCurrent(hub.menuEntries, hub.registrations, entries.size())) {
        // The lengths are summed first so that the text is filled without growing on the way.
        std::size_t size = 0;
        for (const RegisteredUserCommand& entry : entries)
            size += entry.text.size();
        std::string text;
        text.reserve(size);
        for (const RegisteredUserCommand& entry : entries)
            text += entry.text;
        StoreCurrent(hub.menuEntries, hub.registrations, entries.size(), std::move(text));
    }
    return hub.menuEntries.block;
}

void SendUserCommands(Client& client)
{
    QueueBlockToClient(client, MenuEntries());
}

void TakeMyInfo(Client& client, std::string_view message)
{
    if (MyInfoNick(message) != client.nick)
        return;  // nobody speaks for another nick
    // Stored with its "|" so that SendNickList and AnswerGetInfo can send it unchanged.
    client.myInfo = std::string(message) + "|";
    // Only the first $MyINFO logs the client in and brings it the menu; later ones replace the
    // stored text and are broadcast again, to the sender as well.
    if (client.stage == LoginStage::Validated) {
        client.stage = LoginStage::LoggedIn;
        HubLog("login: %s (client %d) from %s", client.nick.c_str(), client.id, client.address.c_str());
        SendUserCommands(client);
    }
    QueueToAll(client.myInfo, LoginStage::Validated);
}

void AnswerGetInfo(Client& client, std::string_view arguments)
{
    // The asker's own nick may follow after a space: "bob ann" asks for bob. Without a space find
    // gives npos and the whole text is the nick. An unknown nick, or one with no $MyINFO yet, gets
    // no answer.
    std::string_view nick = arguments.substr(0, arguments.find(' '));
    if (SameNick(nick, Hub().botNick)) {
        QueueToClient(client, BotMyInfo());
    } else if (const Client* other = FindClientByNick(nick); other && !other->myInfo.empty()) {
        QueueToClient(client, other->myInfo);
    }
}

void RelayChat(Client& client, std::string_view message)
{
    ChatLine line;
    // The nick inside the line is the client's own claim, so a line under another nick is dropped.
    if (!ParseChatLine(message, line) || line.nick != client.nick)
        return;
    // A line taken as a command is not shown to the others. Any other line goes to everyone past
    // the nick check, its sender included.
    if (RunChatCommand(client, line.text, false))
        return;
    QueueToAll(std::string(message) + "|", LoginStage::Validated);
}

void RelayPrivate(Client& client, std::string_view message)
{
    PrivateMessage pm;
    // The sender is named twice, in the envelope and in the chat line, and both must be this
    // client's nick.
    if (!ParsePrivateMessage(message, pm) || pm.from != client.nick || pm.line.nick != client.nick)
        return;
    if (SameNick(pm.to, Hub().botNick)) {
        if (!RunChatCommand(client, pm.line.text, true))
            QueueToClient(client, BotMessage(client, "Commands start with \"!\": send !help for the list.", true));
        return;
    }
    // A message to a nick nobody holds is dropped without telling the sender.
    if (Client* target = FindClientByNick(pm.to))
        QueueToClient(*target, std::string(message) + "|");
}

}  // namespace

void GreetClient(Client& client)
{
    // Adding the id gives clients greeted within the same tick different seeds; the unsigned
    // arithmetic may wrap.
    client.lock = MakeLock(static_cast<uint32_t>(GetTickCount()) * 2654435761u + static_cast<uint32_t>(client.id));
    QueueToClient(client, "$Lock " + client.lock + " Pk=DevelopmentHub|$HubName " + Hub().hubName + "|");
}

void HandleClientMessage(Client& client, std::string_view message)
{
    // Also guarantees that message[0] exists for the chat test below.
    if (message.empty() || client.closing || client.gone)
        return;
    const std::string_view command = MessageCommand(message);
    const std::string_view arguments = MessageArguments(message);

    // $Supports and $Quit are handled before the stage is looked at, so they work at any point of
    // the login.
    if (command == "$Supports") {
        QueueToClient(client, "$Supports NoGetINFO NoHello|");
        return;
    }
    if (command == "$Quit") {
        CloseClient(client, "quit");
        return;
    }
    // Until the nick is accepted each case returns, so chat and requests sent too early are
    // ignored and cannot reach the handlers below.
    switch (client.stage) {
    case LoginStage::AwaitingKey:
        if (command == "$Key")
            CheckKey(client, arguments);
        else if (command == "$ValidateNick") {
            HubLog("refused connection %d (%s): $ValidateNick before $Key", client.id, client.address.c_str());
            RefuseClient(client, "Your client sent no $Key.", "");
        }
        return;
    case LoginStage::AwaitingNick:
        if (command == "$ValidateNick")
            ValidateNick(client, arguments);
        return;
    case LoginStage::Validated:
    case LoginStage::LoggedIn:
        break;
    }
    if (message[0] == '<')
        RelayChat(client, message);
    else if (command == "$To:")
        RelayPrivate(client, message);
    else if (command == "$MyINFO")
        TakeMyInfo(client, message);
    else if (command == "$GetNickList")
        SendNickList(client);
    else if (command == "$GetINFO")
        AnswerGetInfo(client, arguments);
    // $Version and everything else (searches, connection requests) needs no answer here.
}

void RefuseClient(Client& client, std::string_view explanation, std::string_view reply)
{
    // Queued before closing is set: these are the last bytes it gets.
    QueueToClient(client, BotChat(explanation));
    QueueToClient(client, reply);
    // From here QueueToClient ignores this client, and a second message already in its inbox is
    // not handled.
    client.closing = true;
    client.closingSince = GetTickCount();
}

void CloseClient(Client& client, const char* reason)
{
    // Makes a second close harmless: no second log line, closesocket or $Quit.
    if (client.gone)
        return;
    if (client.stage >= LoginStage::Validated)
        HubLog("logout: %s (client %d): %s", client.nick.c_str(), client.id, reason);
    else
        HubLog("connection %d (%s) closed before login: %s", client.id, client.address.c_str(), reason);
    closesocket(client.socket);
    client.socket = INVALID_SOCKET;
    // Set before the $Quit is broadcast, so the leaving client is skipped and its nick is no
    // longer found.
    client.gone = true;
    ClearOutput(client.outbox);
    client.inbox = std::string();  // its memory back at once, before the $Quit is queued
    // A client refused before its nick was accepted was never announced, so there is nothing to
    // take back.
    if (client.stage >= LoginStage::Validated)
        QueueToAll("$Quit " + client.nick + "|", LoginStage::Validated);
}
