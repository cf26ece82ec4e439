#include "nmdc_session.h"

#include "bot_text.h"
#include "command_dispatch.h"
#include "hub_log.h"
#include "lock_key.h"
#include "log_text.h"
#include "nmdc_text.h"
#include "queue_bounds.h"

#include <new>
#include <string>

namespace {

// The bot's $MyINFO: these around its nick.
constexpr std::string_view BOT_MYINFO_HEAD = "$MyINFO $ALL ";
constexpr std::string_view BOT_MYINFO_TAIL = " Answers trigger commands$ $LAN(T3)\x01$$0$|";

std::string BotMyInfo(const HubState& hub)
{
    return std::string(BOT_MYINFO_HEAD) + hub.options.botNick + std::string(BOT_MYINFO_TAIL);
}

void CheckKey(HubState& hub, Client& client, std::string_view key, uint32_t now)
{
    if (key != KeyFromLock(client.lock)) {
        HubLog(hub.log, "refused connection %d (%s): wrong $Key", client.id, client.address.c_str());
        RefuseClient(hub, client, "Your client sent a wrong $Key for this hub's $Lock.", "", now);
        return;
    }
    client.stage = LoginStage::AwaitingNick;
}

void ValidateNick(HubState& hub, Client& client, std::string_view nick, uint32_t now)
{
    std::string name(nick);
    if (!IsAcceptableNick(nick)) {
        // Escaped before the line is made: a NUL in it would end the line's text.
        HubLog(hub.log, "refused connection %d (%s): invalid nick \"%s\"", client.id, client.address.c_str(),
               ForLog(nick, hub.log.bytes).text);
        RefuseClient(hub, client, "A nick is 1 to 43 bytes without spaces, control characters or any of $|<>.",
                     "$ValidateDenide " + name + "|", now);
        return;
    }
    // Taken too when it only looks like one in use: a reader could not
    // tell the two apart.
    if (const std::string* taken = FindLookAlikeNick(hub, nick)) {
        if (*taken == nick)
            HubLog(hub.log, "refused connection %d (%s): nick \"%s\" is taken", client.id, client.address.c_str(),
                   ForLog(nick, hub.log.bytes).text);
        else
            HubLog(hub.log, "refused connection %d (%s): nick \"%s\" is taken: it looks like \"%s\"", client.id,
                   client.address.c_str(), ForLog(nick, hub.log.bytes).text, ForLog(*taken, hub.log.bytes).text);
        RefuseClient(hub, client, "The nick " + name + " is taken.", "$ValidateDenide " + name + "|", now);
        return;
    }
    client.nick = name;
    client.stage = LoginStage::Validated;
    hub.nickList.reset();
    QueueToClient(hub, client, "$Hello " + name + "|", now);
}

bool InNickList(const Client& client)
{
    return !IsLeaving(client) && client.stage >= LoginStage::Validated;
}

// The nick list's length, known before it is made: it is made only when
// it fits, and made at once to that length. Allocates nothing: a message's
// cost is weighed with it (MessageCost).
std::size_t NickListSize(const HubState& hub) noexcept
{
    const std::size_t bot = hub.options.botNick.size();
    std::size_t size =
        std::string_view("$NickList $$|$OpList $$|").size() + 3 * bot + BOT_MYINFO_HEAD.size() + BOT_MYINFO_TAIL.size();
    for (const auto& other : hub.clients)
        if (InNickList(*other))
            size += other->nick.size() + 2 + other->myInfo.size();
    return size;
}

// Every nick and $MyINFO in one block, made again only after a change.
const SharedBlock& NickList(HubState& hub)
{
    if (!hub.nickList) {
        std::string list;
        list.reserve(NickListSize(hub));
        list += "$NickList " + hub.options.botNick + "$$";
        for (const auto& other : hub.clients)
            if (InNickList(*other))
                list += other->nick + "$$";
        list += "|$OpList " + hub.options.botNick + "$$|" + BotMyInfo(hub);
        for (const auto& other : hub.clients)
            if (InNickList(*other))
                list += other->myInfo;
        hub.nickList = MakeSharedBlock(hub.delivery.heldOutput, std::move(list));
        ChargeRound(hub.delivery, hub.nickList->size());
    }
    return hub.nickList;
}

// What making the nick list again would copy; nothing while it is made.
std::size_t NickListCost(const HubState& hub) noexcept
{
    return hub.nickList ? 0 : NickListSize(hub);
}

void SendNickList(HubState& hub, Client& client, uint32_t now)
{
    client.pace.nickListSent = true;
    client.pace.nickListAt = now;
    client.pace.nickListHeld = false;
    if (hub.nickList) {
        QueueBlockToClient(hub, client, hub.nickList, now, "the nick list");
        return;
    }
    // A list that would not fit is never made: refused, it holds nothing.
    QueueNewBlock(
        hub, client, NickListSize(hub), [&] { return NickList(hub); }, now, "the nick list");
}

// Says once for the client that it asks faster than the hub does.
void NoteTooFast(HubState& hub, Client& client, const char* what, uint32_t intervalMs)
{
    if (client.pace.toldTooFast)
        return;
    client.pace.toldTooFast = true;
    HubLog(hub.log,
           "client %d (%s) sends %s more often than once every %u ms: the hub holds the latest and does it then "
           "(said once for this client)",
           client.id, ForLog(client.nick, hub.log.bytes).text, what, static_cast<unsigned>(intervalMs));
}

void AskNickList(HubState& hub, Client& client, uint32_t now)
{
    if (NickListAllowed(client.pace, now)) {
        SendNickList(hub, client, now);
        return;
    }
    if (client.pace.nickListHeld)
        NoteTooFast(hub, client, "$GetNickList", NICK_LIST_INTERVAL_MS);
    client.pace.nickListHeld = true;
}

// Every menu entry in one block, shared by every client that logs in.
const SharedBlock& MenuEntries(HubState& hub)
{
    const auto& entries = hub.registrations.userCommands;
    if (!IsCurrent(hub.menuEntries, hub.registrations, entries.size())) {
        std::size_t size = 0;
        for (const auto& [id, entry] : entries)
            size += entry.text.size();
        std::string text;
        text.reserve(size);
        for (const auto& [id, entry] : entries)
            text += entry.text;
        StoreCurrent(hub, hub.menuEntries, entries.size(), std::move(text));
    }
    return hub.menuEntries.block;
}

void RelayMyInfo(HubState& hub, Client& client, std::string info, uint32_t now)
{
    client.myInfo = std::move(info);
    RecountMyInfo(hub, client);
    client.pace.myInfoRelayed = true;
    client.pace.myInfoAt = now;
    hub.nickList.reset();
    ChargeRound(hub.delivery, BroadcastCost(client.myInfo.size(), hub.clients.size()));
    QueueToAll(hub, client.myInfo, LoginStage::Validated, now);
}

void TakeMyInfo(HubState& hub, Client& client, std::string_view message, uint32_t now)
{
    if (MyInfoNick(message) != client.nick)
        return;  // nobody speaks for another nick
    std::string info = std::string(message) + "|";
    if (client.stage == LoginStage::Validated) {
        client.stage = LoginStage::LoggedIn;
        client.myInfo = info;
        HubLog(hub.log, "login: %s (client %d) from %s", ForLog(client.nick, hub.log.bytes).text, client.id,
               client.address.c_str());
        QueueBlockToClient(hub, client, MenuEntries(hub), now, "the menu entries");
    } else if (!MyInfoChangeAllowed(client.pace, now)) {
        if (!client.pace.heldMyInfo.empty())
            NoteTooFast(hub, client, "$MyINFO changes", MYINFO_INTERVAL_MS);
        client.pace.heldMyInfo = std::move(info);
        RecountMyInfo(hub, client);
        return;
    }
    std::string().swap(client.pace.heldMyInfo);
    RelayMyInfo(hub, client, std::move(info), now);
}

void AnswerGetInfo(HubState& hub, Client& client, std::string_view arguments, uint32_t now)
{
    std::string_view nick = arguments.substr(0, arguments.find(' '));
    if (SameNick(nick, hub.options.botNick)) {
        QueueToClient(hub, client, BotMyInfo(hub), now);
    } else if (const Client* other = FindClientByNick(hub, nick); other && !other->myInfo.empty()) {
        QueueToClient(hub, client, other->myInfo, now);
    }
}

// A message as parsed once: its command, and for a chat line or a private
// message its parts and the command its text starts with. Its cost and its
// handling both read it.
struct ParsedMessage {
    std::string_view text;  // without its "|"
    std::string_view command;
    std::string_view arguments;
    bool chat = false;       // "<nick> text", its parts in pm.line
    bool privately = false;  // "$To: to From: from $<nick> text"
    PrivateMessage pm;
    ChatCommand asked;  // the command its text starts with
};

ParsedMessage ParseMessage(const HubState& hub, std::string_view message) noexcept
{
    ParsedMessage parsed;
    parsed.text = message;
    if (message.empty())
        return parsed;
    parsed.command = MessageCommand(message);
    parsed.arguments = MessageArguments(message);
    if (message[0] == '<')
        parsed.chat = ParseChatLine(message, parsed.pm.line);
    else if (parsed.command == "$To:")
        parsed.privately = ParsePrivateMessage(message, parsed.pm);
    if (parsed.chat || parsed.privately)
        parsed.asked = FindChatCommand(hub, parsed.pm.line.text);
    return parsed;
}

// Chat lines one client sends one after another are relayed together:
// queued at once for every client, in the same order, they cost each queue
// one piece (a block shared by all from SHARE_FROM bytes on) instead of one
// a line. Anything else the client sends relays what came before it first.
constexpr std::size_t CHAT_BATCH = 64 * 1024;

void FlushChat(HubState& hub, uint32_t now)
{
    if (hub.delivery.round.chat.empty())
        return;
    std::string lines;
    lines.swap(hub.delivery.round.chat);
    ChargeRound(hub.delivery, BroadcastCost(lines.size(), hub.clients.size()));
    QueueToAll(hub, lines, LoginStage::Validated, now);
}

void RelayChat(HubState& hub, Client& client, const ParsedMessage& parsed, uint32_t now)
{
    if (!parsed.chat || parsed.pm.line.nick != client.nick)
        return;
    const std::string_view message = parsed.text;
    if (MayBeCommand(parsed.asked)) {
        FlushChat(hub, now);
        if (RunChatCommand(hub, client, parsed.asked, false, now))
            return;
    }
    if (!hub.delivery.round.batchingChat) {
        ChargeRound(hub.delivery, BroadcastCost(message.size() + 1, hub.clients.size()));
        QueueToAll(hub, std::string(message) + "|", LoginStage::Validated, now);
        return;
    }
    // Room for the line and its "|" first: a failed allocation leaves the
    // batch as it was, never holding a line without its "|" (which would
    // run into whatever the hub queues after it).
    std::string& batch = hub.delivery.round.chat;
    batch.reserve(batch.size() + message.size() + 1);
    batch.append(message);
    batch += '|';
    if (batch.size() >= CHAT_BATCH)
        FlushChat(hub, now);
}

void RelayPrivate(HubState& hub, Client& client, const ParsedMessage& parsed, uint32_t now)
{
    const PrivateMessage& pm = parsed.pm;
    if (!parsed.privately || pm.from != client.nick || pm.line.nick != client.nick)
        return;
    if (SameNick(pm.to, hub.options.botNick)) {
        if (!RunChatCommand(hub, client, parsed.asked, true, now))
            QueueToClient(hub, client,
                          BotMessage(hub, client, "Commands start with \"!\": send !help for the list.", true), now);
        return;
    }
    Client* target = FindClientByNick(hub, pm.to);
    if (target == nullptr)
        return;
    // One already behind gets no more of it: its sender is told instead.
    if (IsBehind(hub, *target)) {
        QueueToClient(hub, client,
                      BotChat(hub, "Not delivered to " + std::string(pm.to) + ": more than " +
                                       std::to_string(hub.options.maxQueue) + " bytes wait for it already."),
                      now);
        return;
    }
    QueueToClient(hub, *target, std::string(parsed.text) + "|", now);
}

void DropForMessageSize(HubState& hub, Client& client, uint32_t now)
{
    const std::size_t bound = hub.options.maxMessageSize;
    HubLog(hub.log, "dropping client %d (%s): a message over %u bytes", client.id,
           ForLog(client.nick, hub.log.bytes).text, static_cast<unsigned>(bound));
    FreeInbox(hub, client);
    // Its stream is cut in the middle of a message: it must not be read on,
    // also when memory runs out making the explanation.
    try {
        RefuseClient(hub, client, "A message over " + std::to_string(bound) + " bytes: disconnected.", "", now);
    } catch (const std::bad_alloc&) {
        DropClient(hub, client, "the hub ran out of memory refusing it");
    }
}

// What handling the message would copy, when that is known to be much:
// a command whose last reply was long, a nick list to make again, a
// broadcast to many. Allocates nothing, and says so: it runs between taking
// a message off the inbox and erasing what was handled, where a failed
// allocation would leave handled messages in the inbox to be handled again.
std::size_t MessageCost(const HubState& hub, const Client& client, const ParsedMessage& parsed) noexcept
{
    if (client.stage < LoginStage::Validated || parsed.text.empty())
        return 0;
    if (parsed.text[0] == '<') {
        if (!parsed.chat)
            return 0;
        const std::size_t reply = PredictedReplyBytes(hub, parsed.asked);
        return reply > 0 ? reply : BroadcastCost(parsed.text.size() + 1, hub.clients.size());
    }
    if (parsed.command == "$To:")
        return parsed.privately ? PredictedReplyBytes(hub, parsed.asked) : 0;
    if (parsed.command == "$GetNickList")
        return NickListCost(hub);
    if (parsed.command == "$MyINFO")
        return BroadcastCost(parsed.text.size() + 1, hub.clients.size());
    return 0;
}

// Chat lines and private messages count in their sender's allowance.
bool IsPaced(const Client& client, const ParsedMessage& parsed) noexcept
{
    return client.stage == LoginStage::LoggedIn && !parsed.text.empty() &&
           (parsed.text[0] == '<' || parsed.command == "$To:");
}

// Says once for the client that what it sends waits for its allowance.
void NoteChatTooFast(HubState& hub, Client& client, uint32_t now)
{
    if (client.pace.toldChatTooFast)
        return;
    client.pace.toldChatTooFast = true;
    HubLog(hub.log,
           "client %d (%s) sends chat lines and private messages faster than %u bytes a second: the hub holds them "
           "and relays them in turn (said once for this client)",
           client.id, ForLog(client.nick, hub.log.bytes).text, static_cast<unsigned>(CHAT_RATE));
    try {
        QueueToClient(hub, client,
                      BotChat(hub, "You send faster than this hub relays (" + std::to_string(CHAT_RATE) +
                                       " bytes a second): what you send waits and is relayed in turn."),
                      now);
    } catch (const std::bad_alloc&) {
        // Only the word to it is lost: what it sent still waits in turn.
    }
}

// Handles one complete message, parsed.
void HandleClientMessage(HubState& hub, Client& client, const ParsedMessage& parsed, uint32_t now)
{
    const std::string_view message = parsed.text;
    if (message.empty() || IsLeaving(client))
        return;
    const std::string_view command = parsed.command;
    const std::string_view arguments = parsed.arguments;

    if (command == "$Supports") {
        QueueToClient(hub, client, "$Supports NoGetINFO NoHello|", now);
        return;
    }
    if (command == "$Quit") {
        MarkForClosing(client, "quit");
        return;
    }
    switch (client.stage) {
    case LoginStage::AwaitingKey:
        if (command == "$Key")
            CheckKey(hub, client, arguments, now);
        else if (command == "$ValidateNick") {
            HubLog(hub.log, "refused connection %d (%s): $ValidateNick before $Key", client.id, client.address.c_str());
            RefuseClient(hub, client, "Your client sent no $Key.", "", now);
        }
        return;
    case LoginStage::AwaitingNick:
        if (command == "$ValidateNick")
            ValidateNick(hub, client, arguments, now);
        return;
    case LoginStage::Validated:
    case LoginStage::LoggedIn:
        break;
    }
    if (message[0] == '<')
        RelayChat(hub, client, parsed, now);
    else if (command == "$To:")
        RelayPrivate(hub, client, parsed, now);
    else if (command == "$MyINFO")
        TakeMyInfo(hub, client, message, now);
    else if (command == "$GetNickList")
        AskNickList(hub, client, now);
    else if (command == "$GetINFO")
        AnswerGetInfo(hub, client, arguments, now);
    // $Version and everything else (searches, connection requests) needs no answer here.
}

// Handles the whole messages of the inbox, one at a time, until the client
// is behind, has had its share of the round, or the round has no room for
// the next: the rest wait, and nothing more is read from it, until it has
// caught up. So a client can ask for one burst at most past the bound.
void HandleInbox(HubState& hub, Client& client, uint32_t now)
{
    std::size_t start = 0;
    std::string_view message;
    MessageTake take = MessageTake::None;
    bool took = false;
    bool heldBack = false;  // stopped before the search did: whole messages may wait
    bool paced = false;     // held for its chat allowance
    const int share = MessagesShare(hub.delivery, client.stage == LoginStage::LoggedIn);
    const std::size_t queuedBefore = client.outbox.queue.bytes;
    hub.delivery.round.batchingChat = true;
    // Plain chat lines are not counted here: relayed together, they cost the
    // round their bytes (FlushChat), and their sender's allowance.
    for (int handled = 0; !IsLeaving(client);) {
        if (IsBehind(hub, client) || handled == share) {
            heldBack = true;
            break;
        }
        if (RoundSpent(hub.delivery)) {
            NoteDeferred(hub.delivery, client.id);
            heldBack = true;
            break;
        }
        const std::size_t from = start;
        const std::size_t searchedFrom = client.inbox.searchedTo;
        take = TakeMessage(client.inbox.bytes, start, client.inbox.searchedTo, hub.options.maxMessageSize, message);
        if (take != MessageTake::Taken)
            break;
        const ParsedMessage parsed = ParseMessage(hub, message);
        if (!RoundAffords(hub.delivery, MessageCost(hub, client, parsed))) {
            start = from;  // it waits for a round with room for it
            client.inbox.searchedTo = searchedFrom;
            NoteDeferred(hub.delivery, client.id);
            heldBack = true;
            break;
        }
        if (IsPaced(client, parsed) && !TakeChatAllowance(client.pace, message.size() + 1, now)) {
            start = from;  // it waits for its allowance to grow
            client.inbox.searchedTo = searchedFrom;
            heldBack = true;
            paced = true;
            break;
        }
        took = true;
        if (!parsed.chat || MayBeCommand(parsed.asked)) {
            ChargeMessage(hub.delivery);
            ++handled;
        }
        try {
            if (message.empty() || message[0] != '<')
                FlushChat(hub, now);
            HandleClientMessage(hub, client, parsed, now);
        } catch (const std::bad_alloc&) {
            DropClient(hub, client, "the hub ran out of memory handling its message");
        }
    }
    FlushChat(hub, now);
    hub.delivery.round.batchingChat = false;
    if (client.outbox.queue.bytes > queuedBefore)
        client.outbox.answered = true;
    if (IsLeaving(client)) {
        FreeInbox(hub, client);
        return;
    }
    if (take == MessageTake::TooLong) {
        DropForMessageSize(hub, client, now);
        return;
    }
    client.inbox.bytes.erase(0, start);
    client.inbox.searchedTo -= start;
    if (took)
        client.inbox.unfinishedSince = now;
    // Searching here for another "|" would cost a long unfinished message
    // its length on every read: the next round finds out.
    client.inbox.messagesWaiting = heldBack && !client.inbox.bytes.empty();
    if (client.inbox.bytes.empty())
        std::string().swap(client.inbox.bytes);
    RecountInbox(hub, client);
    if (paced)
        NoteChatTooFast(hub, client, now);
}

}  // namespace

Client& AddClient(HubState& hub, ConnectionHandle connection, std::string address, uint32_t now)
{
    auto client = std::make_unique<Client>(hub.delivery.heldOutput);
    client->address = std::move(address);
    client->connectedAt = now;
    client->lock = MakeLock(now * 2654435761u + static_cast<uint32_t>(hub.lastClientId + 1));
    const std::string greeting = "$Lock " + client->lock + " Pk=DevelopmentHub|$HubName " + hub.options.hubName + "|";
    hub.clients.push_back(std::move(client));
    // Nothing may throw from here on: the caller gives the connection up.
    Client& added = *hub.clients.back();
    added.id = ++hub.lastClientId;
    added.connection = connection;
    HubLog(hub.log, "connection %d from %s", added.id, added.address.c_str());
    QueueToClient(hub, added, greeting, now);
    return added;
}

void TakeInput(HubState& hub, Client& client, std::string_view bytes, uint32_t now)
{
    if (IsLeaving(client))
        return;
    if (client.inbox.bytes.empty())
        client.inbox.unfinishedSince = now;
    try {
        client.inbox.bytes.append(bytes);
    } catch (const std::bad_alloc&) {
        DropClient(hub, client, "the hub ran out of memory holding the message it sends");
        FreeInbox(hub, client);
        return;
    }
    RecountInbox(hub, client);
    HandleInbox(hub, client, now);
}

void HandleWaitingMessages(HubState& hub, Client& client, uint32_t now)
{
    if (client.inbox.messagesWaiting)
        HandleInbox(hub, client, now);
}

void RefuseClient(HubState& hub, Client& client, std::string_view explanation, std::string_view reply, uint32_t now)
{
    if (IsLeaving(client))
        return;
    // Past the bound: these few bytes are the last it gets.
    try {
        QueueCopy(client.outbox.queue, BotChat(hub, explanation));
        QueueCopy(client.outbox.queue, reply);
    } catch (const std::bad_alloc&) {
        DropClient(hub, client, "the hub ran out of memory refusing it");
        return;
    }
    StartRefusing(client, now);
    if (client.stage >= LoginStage::Validated)
        hub.nickList.reset();
}

void ReleaseHeldChanges(HubState& hub, uint32_t now)
{
    for (auto& held : hub.clients) {
        Client& client = *held;
        if (IsLeaving(client))
            continue;
        const bool myInfoDue = !client.pace.heldMyInfo.empty() && MyInfoChangeAllowed(client.pace, now);
        const bool nickListDue = client.pace.nickListHeld && NickListAllowed(client.pace, now);
        if (myInfoDue && RoundAffords(hub.delivery, BroadcastCost(client.pace.heldMyInfo.size(), hub.clients.size()))) {
            std::string info;
            info.swap(client.pace.heldMyInfo);
            RelayMyInfo(hub, client, std::move(info), now);
        }
        if (nickListDue && RoundAffords(hub.delivery, NickListCost(hub)))
            SendNickList(hub, client, now);
    }
}

std::size_t SendMenusAnew(HubState& hub, uint32_t now)
{
    std::size_t sent = 0;
    for (auto& client : hub.clients) {
        if (client->stage != LoginStage::LoggedIn || IsLeaving(*client))
            continue;
        // Clears the client's menu entries of this hub: the new ones replace
        // them rather than come beside them.
        QueueToClient(hub, *client, "$UserCommand 255 1|", now, "the menu entries");
        QueueBlockToClient(hub, *client, MenuEntries(hub), now, "the menu entries");
        ++sent;
    }
    return sent;
}
