// Clients' byte streams through the preview hub's rounds over a fake
// network, the product's round (RunRound) doing the accepts, reads and
// writes the connection loop does: connections come (from a few addresses)
// and go, clients log in (with the right key or not), chat, run the
// plug-in's commands (whose handler replies through the host's SendTo),
// flood, stop reading and hang up, time passes, allocations fail.
// Invariants: a connection the hub gives up is given up once, and no
// connection is read or written after it was given up (no socket used
// after close); a newcomer is turned away only when the hub is full or its
// whole address holds the most it takes; every byte a client is sent
// begins with its greeting (or the bot's word that it could not be
// delivered); the bytes held for
// clients stay within the hub's bound and each client's own; once every
// client is gone nothing is counted as held. And a model of each login and
// of who receives what, from what each connection sent: $Hello only for the
// nick a connection asked for after the right $Key, the menu entries only
// after its $MyINFO, nothing of others' before its $Hello, a chat line or
// $MyINFO only as its sender sent it, a private message only to the nick it
// names, a command's reply only to a client that asked. Besides: no two
// connections greeted with the same or a look-alike nick while both are
// connected; a relayed $To:'s inner $<nick> is its From; what a client sent
// reaches another only as whole relayed messages (none carrying a "|" and
// the sender's next message with it); and no chat line, private message or
// $MyINFO arrives more often than it was sent (or, for a $MyINFO, than the
// nick lists and answers that hold it).
#include "allocation_failure.h"
#include "fuzz_check.h"
#include "invisible_model.h"
#include "host_functions.h"
#include "hub_round.h"
#include "hub_state.h"
#include "lock_key.h"
#include "queue_bounds.h"
#include "serve_round.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct FakeConnection {
    bool open = true;
    std::string host;       // the address it comes from, without its port
    bool accepted = false;  // the hub's round took it
    bool turnedAway = false;
    std::string lock;       // of the hub's greeting
    std::string sent;       // everything the client sent
    std::string toHub;      // sent by the client, not yet read by the hub
    std::string fromHub;    // everything the hub wrote to it
    std::size_t takes = 0;  // bytes it takes per round; 0: it does not read
    std::size_t room = 0;   // what it takes yet in this round
    bool hungUp = false;    // the client closed its end
    // The rounds in which its $Hello arrived and its connection was given
    // up; -1 for none yet.
    int greetedIn = -1;
    int givenUpIn = -1;
};

std::map<ConnectionHandle, FakeConnection> network;
// Connections made and not yet accepted, first first.
std::vector<ConnectionHandle> knocking;
const HubState* served = nullptr;

using SendToFunction = int32_t(__stdcall*)(int32_t, const char*, int32_t);
SendToFunction hostSendTo = nullptr;
std::string handlerReply;

// The plug-in's handler: its reply goes through the host's SendTo.
void __stdcall ReplyHandler(int32_t, int32_t clientId, int32_t, int32_t, uint8_t)
{
    hostSendTo(clientId, handlerReply.data(), static_cast<int32_t>(handlerReply.size()));
}

// The fake network as the round's system side: what the last wait found is
// what each connection holds now.
FakeConnection& Open(ConnectionHandle connection)
{
    auto found = network.find(connection);
    FUZZ_CHECK(found != network.end());
    FUZZ_CHECK(found->second.open);
    return found->second;
}

bool ListenerReady(void*)
{
    return !knocking.empty();
}

AcceptStatus Accept(void*, ConnectionHandle& connection, std::string& address)
{
    if (knocking.empty())
        return AcceptStatus::None;
    connection = knocking.front();
    knocking.erase(knocking.begin());
    FakeConnection& taken = Open(connection);
    taken.accepted = true;  // until the round turns it away
    address = taken.host + ":" + std::to_string(connection);
    return AcceptStatus::Taken;
}

// How many connections the hub holds from this host (whole address).
std::size_t AcceptedFrom(std::string_view host)
{
    std::size_t count = 0;
    for (const auto& [handle, connection] : network)
        count += connection.accepted && connection.open && connection.host == host;
    return count;
}

void CloseNewcomer(void*, ConnectionHandle handle, std::string_view lastWords)
{
    const AllocationFailurePause harnessWork;
    FakeConnection& connection = Open(handle);
    connection.open = false;
    connection.accepted = false;
    connection.turnedAway = true;
    connection.fromHub.append(lastWords);
    // Turned away only for a reason: the hub full, or the newcomer's whole
    // address holding the most it takes from one.
    std::size_t clients = 0;
    for (const auto& [other, held] : network)
        clients += held.accepted && held.open;
    if (lastWords.find("$HubIsFull|") != std::string_view::npos)
        FUZZ_CHECK(clients >= served->options.maxClients);
    else if (lastWords.find("connections at most from one address") != std::string_view::npos)
        FUZZ_CHECK(AcceptedFrom(connection.host) >= served->options.maxPerAddress);
    else
        FUZZ_CHECK(lastWords.empty());  // memory ran out taking it
}

bool Readable(void*, ConnectionHandle handle)
{
    const FakeConnection& connection = Open(handle);
    return !connection.toHub.empty() || connection.hungUp;
}

bool Writable(void*, ConnectionHandle handle)
{
    return Open(handle).room > 0;
}

ReadResult Read(void*, ConnectionHandle handle, char* buffer, std::size_t room)
{
    FakeConnection& connection = Open(handle);
    if (connection.toHub.empty())
        return {connection.hungUp ? ReadStatus::Closed : ReadStatus::WouldBlock, 0};
    const std::size_t bytes = connection.toHub.copy(buffer, room);
    connection.toHub.erase(0, bytes);
    return {ReadStatus::Got, bytes};
}

// A socket that takes less than it is given holds no more for now.
SendResult Send(void*, ConnectionHandle handle, std::string_view bytes)
{
    FakeConnection& connection = Open(handle);
    const std::size_t taken = std::min(bytes.size(), connection.room);
    if (taken == 0)
        return {SendStatus::WouldBlock, 0};
    const AllocationFailurePause harnessWork;
    connection.fromHub.append(bytes.substr(0, taken));
    connection.room -= taken;
    return {SendStatus::Sent, taken};
}

const RoundConnections FAKE_NETWORK{nullptr, ListenerReady, Accept, CloseNewcomer, Readable, Writable, Read, Send};

Client* ClientOf(HubState& hub, ConnectionHandle connection)
{
    for (auto& client : hub.clients)
        if (client->connection == connection)
            return client.get();
    return nullptr;
}

// What a client sends next, chosen by the input.
std::string NextMessage(FuzzedDataProvider& input, HubState& hub, ConnectionHandle connection,
                        const std::map<ConnectionHandle, std::string>& nicks)
{
    Client* client = ClientOf(hub, connection);
    const std::string& nick = nicks.at(connection);
    switch (input.ConsumeIntegralInRange<int>(0, 12)) {
    case 12: {
        // A private message to another connection's nick (its own when it
        // is alone).
        auto other = nicks.begin();
        std::advance(other, input.ConsumeIntegralInRange<std::size_t>(0, nicks.size() - 1));
        if (other->first == connection && nicks.size() > 1)
            other = std::next(other) == nicks.end() ? nicks.begin() : std::next(other);
        const std::string text = input.ConsumeRandomLengthString(20);
        // One text in four (by its first byte): it speaks as the other inside.
        const std::string& inner = !text.empty() && text[0] % 4 == 1 ? other->second : nick;
        return "$To: " + other->second + " From: " + nick + " $<" + inner + "> " + text + "|";
    }
    case 0:
        return client ? "$Key " + KeyFromLock(client->lock) + "|" : "$Key x|";
    case 1:
        return "$Key " + input.ConsumeRandomLengthString(20) + "|";
    case 2:
        return "$ValidateNick " + nick + "|";
    case 3: {
        // One description in four (by its first byte): it speaks for another nick.
        const std::string description = input.ConsumeRandomLengthString(16);
        const std::string& owner = !description.empty() && description[0] % 4 == 1
                                       ? std::next(nicks.begin(), description.size() % nicks.size())->second
                                       : nick;
        return "$MyINFO $ALL " + owner + " " + description + "$ $LAN(T3)\x01$$0$|";
    }
    case 4:
        return "<" + nick + "> !" + (input.ConsumeBool() ? "rules" : "help") + "|";
    case 5:
        return "$To: Bot From: " + nick + " $<" + nick + "> !" + (input.ConsumeBool() ? "rules" : "help") + "|";
    case 6:
        return "<" + nick + "> " + input.ConsumeRandomLengthString(40) + "|";
    case 7:
        return "$GetNickList|";
    case 8:
        return "$Quit " + nick + "|";
    case 9:
        return "$Supports NoHello|";
    case 10:
        // A flood of one long message, finished or not.
        return std::string(input.ConsumeIntegralInRange<std::size_t>(0, 3000), 'f') + (input.ConsumeBool() ? "|" : "");
    default:
        return input.ConsumeRandomLengthString(64);
    }
}

// The bytes held for clients: within the hub's bound, but for what the hub
// queues past it on purpose (the bot's word that something was not
// delivered) and the bookkeeping of a piece, which a client's own bound
// (--max-queue, past which nothing more is read from it) keeps small.
void CheckHeld(const HubState& hub)
{
    const std::size_t pastTheBound = hub.clients.size() * (hub.options.maxQueue + hub.options.maxMessageSize);
    FUZZ_CHECK(HeldBytes(hub.delivery) <= hub.options.maxQueuedTotal + pastTheBound);
}

// The round's closes: each a connection the hub holds, once.
void GiveUp(const std::vector<ConnectionHandle>& closed, int round)
{
    std::set<ConnectionHandle> seen;
    for (ConnectionHandle connection : closed) {
        FUZZ_CHECK(seen.insert(connection).second);
        auto found = network.find(connection);
        FUZZ_CHECK(found != network.end());
        FUZZ_CHECK(found->second.open);
        found->second.open = false;
        found->second.givenUpIn = round;
    }
}

// The whole messages of a stream, as the hub splits it; an unfinished one
// at its end is left out.
std::vector<std::string_view> Messages(std::string_view stream)
{
    std::vector<std::string_view> messages;
    for (std::size_t end = stream.find('|'); end != std::string_view::npos; end = stream.find('|')) {
        messages.push_back(stream.substr(0, end));
        stream.remove_prefix(end + 1);
    }
    return messages;
}

std::string_view Command(std::string_view message)
{
    return message.substr(0, message.find(' '));
}

std::string_view Argument(std::string_view message)
{
    const std::size_t space = message.find(' ');
    return space == std::string_view::npos ? std::string_view() : message.substr(space + 1);
}

bool SameNickModel(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The nick of a "$MyINFO $ALL nick ..." message, ending at a blank or "$".
std::string_view MyInfoNickModel(std::string_view message)
{
    constexpr std::string_view mark = "$MyINFO $ALL ";
    if (!message.starts_with(mark))
        return {};
    message.remove_prefix(mark.size());
    const std::size_t end = message.find_first_of(" $");
    return end == std::string_view::npos ? std::string_view() : message.substr(0, end);
}

// What a connection's own messages allow its login to reach, stage by
// stage: its first $Key right for its $Lock, then the first $ValidateNick
// (whose nick it gets if anything), then a $MyINFO of that nick. A $Quit
// ends it; nothing before the $Key counts but $Supports.
struct LoginModel {
    bool keyRight = false;
    std::string nick;  // empty: no $ValidateNick the hub may take
    bool myInfoSent = false;
};

LoginModel ModelLogin(const FakeConnection& connection)
{
    LoginModel model;
    const std::string key = KeyFromLock(connection.lock);
    enum { Key, Nick, Info, Done } stage = Key;
    for (std::string_view message : Messages(connection.sent)) {
        const std::string_view command = Command(message);
        if (command == "$Quit")
            break;
        if (stage == Key && command == "$Key") {
            model.keyRight = Argument(message) == key;
            stage = model.keyRight ? Nick : Done;
        } else if (stage == Key && command == "$ValidateNick") {
            stage = Done;
        } else if (stage == Nick && command == "$ValidateNick") {
            model.nick = Argument(message);
            stage = Info;
        } else if (stage == Info && MyInfoNickModel(message) == model.nick && !model.nick.empty()) {
            model.myInfoSent = true;
            stage = Done;
        }
    }
    return model;
}

bool Sent(const FakeConnection& connection, std::string_view message)
{
    for (std::string_view sent : Messages(connection.sent))
        if (sent == message)
            return true;
    return false;
}

// How many times the connections that may have had nick sent message.
int SentCount(const std::multimap<std::string, ConnectionHandle>& helloed, std::string_view nick,
              std::string_view message)
{
    int count = 0;
    auto [from, to] = helloed.equal_range(std::string(nick));
    for (auto it = from; it != to; ++it)
        for (std::string_view sent : Messages(network.at(it->second).sent))
            count += sent == message;
    return count;
}

// Whether some connection sent the message as it is.
bool SentByAny(std::string_view message)
{
    for (const auto& [handle, connection] : network)
        if (Sent(connection, message))
            return true;
    return false;
}

// Whether the connection sent the bot a private message: to its nick in
// any case, as the hub tells nicks apart.
bool AskedTheBot(const FakeConnection& connection)
{
    for (std::string_view message : Messages(connection.sent))
        if (Command(message) == "$To:" &&
            SameNickModel(Argument(message).substr(0, Argument(message).find(' ')), "Bot"))
            return true;
    return false;
}

// What each connection received, against what the connections sent.
void CheckWhoReceivedWhat()
{
    std::map<ConnectionHandle, LoginModel> logins;
    // Every connection the hub may have taken a nick for, by that nick
    // (whether it read its $Hello or not).
    std::multimap<std::string, ConnectionHandle> helloed;
    for (const auto& [handle, connection] : network) {
        logins[handle] = ModelLogin(connection);
        if (logins[handle].keyRight && !logins[handle].nick.empty())
            helloed.emplace(logins[handle].nick, handle);
    }
    // Whether a connection the hub may have taken nick for sent the message.
    auto sentAs = [&](std::string_view nick, std::string_view message) {
        auto [from, to] = helloed.equal_range(std::string(nick));
        for (auto it = from; it != to; ++it)
            if (Sent(network.at(it->second), message))
                return true;
        return false;
    };
    auto known = [&](std::string_view nick) { return nick == "Bot" || helloed.count(std::string(nick)) > 0; };
    for (const auto& [handle, connection] : network) {
        const LoginModel& login = logins[handle];
        bool hello = false;
        int menus = 0;
        bool first = true;
        // The chat lines, private messages and $MyINFOs of others as they
        // arrived, and the nick lists and $GetINFO answers that may repeat
        // a $MyINFO.
        std::map<std::string_view, int> arrived;
        int nickLists = 0;
        int getInfos = 0;
        for (std::string_view message : Messages(connection.sent))
            getInfos += Command(message) == "$GetINFO";
        for (std::string_view message : Messages(connection.fromHub)) {
            const std::string_view command = Command(message);
            const bool greeting = first;
            first = false;
            // What a client sent reaches a client (itself too) only as one
            // of its chat lines, private messages or $MyINFOs, whole: a relayed
            // message that held a "|" would bring the sender's next message
            // along, a command of its own the hub never relays. The hub's
            // own messages that a client could also send are checked for
            // their exact form below.
            if (!message.starts_with('<') && command != "$To:" && command != "$MyINFO" && command != "$Quit" &&
                SentByAny(message)) {
                const bool hubsOwn = (command == "$Lock" && greeting) || message == "$Supports NoGetINFO NoHello" ||
                                     message == "$HubName Preview hub" || message.starts_with("$NickList Bot$$") ||
                                     message.starts_with("$OpList Bot$$") || command == "$UserCommand" ||
                                     command == "$Hello" || command == "$ValidateDenide" ||
                                     (message == "$HubIsFull" && connection.turnedAway);
                if (!hubsOwn)
                    std::fprintf(stderr, "relayed whole: %.*s\n",
                                 static_cast<int>(std::min<std::size_t>(message.size(), 200)), message.data());
                FUZZ_CHECK(hubsOwn);
            }
            if (message.starts_with("<Bot> ")) {
                const std::string_view text = message.substr(6);
                // A command's reply, or the help list: to one that asked.
                if (text.starts_with("Be nice.") || (!text.empty() && text[0] == 'r'))
                    FUZZ_CHECK(hello && connection.sent.find("!rules") != std::string::npos);
                if (text.starts_with("Commands:") || text.starts_with("No commands"))
                    FUZZ_CHECK(hello && connection.sent.find("!help") != std::string::npos);
                continue;
            }
            if (command == "$Lock") {
                FUZZ_CHECK(greeting);
                continue;
            }
            if (command == "$HubName" || command == "$Supports")
                continue;
            if (command == "$HubIsFull") {
                FUZZ_CHECK(connection.turnedAway);
                continue;
            }
            if (command == "$ValidateDenide") {
                FUZZ_CHECK(!hello);
                continue;
            }
            if (command == "$Hello") {
                FUZZ_CHECK(!hello);
                FUZZ_CHECK(login.keyRight && Argument(message) == login.nick);
                hello = true;
                continue;
            }
            // Nothing of the others, nor the menu, before its own $Hello.
            FUZZ_CHECK(hello);
            if (command == "$UserCommand") {
                FUZZ_CHECK(login.myInfoSent);
                FUZZ_CHECK(++menus == 1);
            } else if (message.starts_with('<')) {
                const std::string_view nick = message.substr(1, message.find('>') - 1);
                FUZZ_CHECK(sentAs(nick, message));
                FUZZ_CHECK(++arrived[message] <= SentCount(helloed, nick, message));
            } else if (command == "$To:") {
                // "$To: to From: from $<from> text", to this client only.
                const std::string_view to = Argument(message).substr(0, Argument(message).find(' '));
                FUZZ_CHECK(SameNickModel(to, login.nick));
                const std::size_t fromAt = message.find(" From: ");
                FUZZ_CHECK(fromAt != std::string_view::npos);
                const std::string_view rest = message.substr(fromAt + 7);
                const std::string_view from = rest.substr(0, rest.find(' '));
                // Its inner "$<nick>" is its sender's: nobody speaks as
                // another inside a private message.
                const std::size_t innerAt = rest.find(" $<");
                FUZZ_CHECK(innerAt != std::string_view::npos);
                const std::string_view inner = rest.substr(innerAt + 3);
                FUZZ_CHECK(inner.substr(0, inner.find('>')) == from);
                if (from == "Bot") {
                    FUZZ_CHECK(AskedTheBot(connection));
                } else {
                    FUZZ_CHECK(sentAs(from, message));
                    FUZZ_CHECK(++arrived[message] <= SentCount(helloed, from, message));
                }
            } else if (command == "$MyINFO") {
                const std::string_view nick = MyInfoNickModel(message);
                FUZZ_CHECK(nick == "Bot" || sentAs(nick, message));
                if (nick != "Bot")
                    FUZZ_CHECK(++arrived[message] <= SentCount(helloed, nick, message) + nickLists + getInfos);
            } else if (command == "$NickList" || command == "$OpList") {
                nickLists += command == "$NickList";
                std::string_view nicks = Argument(message);
                for (std::size_t end = nicks.find("$$"); end != std::string_view::npos; end = nicks.find("$$")) {
                    FUZZ_CHECK(known(nicks.substr(0, end)));
                    nicks.remove_prefix(end + 2);
                }
            } else if (command == "$Quit") {
                FUZZ_CHECK(known(Argument(message)));
            } else {
                std::fprintf(stderr, "received: %.*s\n", static_cast<int>(std::min<std::size_t>(message.size(), 200)),
                             message.data());
                FUZZ_CHECK(!"a message the hub never sends");
            }
        }
    }
}

// A nick for a new connection: any text, or (one in four, by its first
// byte) one that looks like the bot's or another connection's: the same, in
// other case, or with an invisible character written in UTF-8 or Latin-1.
std::string ChosenNick(FuzzedDataProvider& input, const std::map<ConnectionHandle, std::string>& nicks)
{
    std::string nick = input.ConsumeRandomLengthString(12);
    if (nick.size() < 2 || nick[0] % 4 != 1)
        return nick;
    const auto choice = static_cast<unsigned char>(nick[1]);
    std::string like = "Bot";
    if (!nicks.empty() && choice % 3 != 0)
        like = std::next(nicks.begin(), choice % nicks.size())->second;
    static const char* const HIDDEN[] = {"\xE2\x80\x8B", "\xEF\xBB\xBF", "\xC2\xA0", "\xA0",
                                         "\xE2\x80\xAE", "\xE2\x80\xA8", "\xAD"};
    switch (choice / 3 % 9) {
    case 0:
        return like;
    case 1:
        for (char& c : like)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return like;
    default:
        return like.insert(choice % (like.size() + 1), HIDDEN[choice / 3 % 9 - 2]);
    }
}

// The nick of the connection's own $Hello (the first it was sent), or
// empty until that message arrived whole: a socket that took part of it
// holds only the first bytes of the nick.
std::string GreetedNick(const FakeConnection& connection)
{
    const std::size_t hello = connection.fromHub.find("|$Hello ");
    if (hello == std::string::npos)
        return {};
    const std::size_t at = hello + 8;
    const std::size_t end = connection.fromHub.find('|', at);
    return end == std::string::npos ? std::string() : connection.fromHub.substr(at, end - at);
}

// Notes the round in which the connection's whole $Hello arrived.
void NoteGreeting(FakeConnection& connection, int round)
{
    if (connection.greetedIn < 0 && !GreetedNick(connection).empty())
        connection.greetedIn = round;
}

// The nick as a reader sees it in Latin-1 (the log's table in this
// harness): without the bytes of no visible character, the UTF-8 forms of
// the characters that show as nothing, and the blanks at its ends.
std::string SeenNick(const std::string& nick)
{
    std::string seen;
    for (std::size_t at = 0; at < nick.size();) {
        if (const std::size_t hidden = invisible_model::HiddenAt(nick, at); hidden > 0) {
            at += hidden;
            continue;
        }
        if (!invisible_model::Invisible(static_cast<unsigned char>(nick[at])))
            seen += nick[at];
        ++at;
    }
    const std::size_t first = seen.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : seen.substr(first, seen.find_last_not_of(' ') - first + 1);
}

bool LookAlikeModel(const std::string& a, const std::string& b)
{
    return SameNickModel(SeenNick(a), SeenNick(b));
}

// No connection greeted with a nick that looks like the bot's, and no two
// with look-alike nicks while both were connected (from the round of the
// whole $Hello to the one in which the other was given up).
void CheckNoTwoGreetedAlike()
{
    struct Greeted {
        std::string nick;
        int from, to;
    };
    std::vector<Greeted> greeted;
    for (const auto& [handle, connection] : network) {
        if (connection.greetedIn < 0)
            continue;
        const std::string nick = GreetedNick(connection);
        FUZZ_CHECK(!LookAlikeModel(nick, "Bot"));
        greeted.push_back({nick, connection.greetedIn, connection.givenUpIn < 0 ? 1 << 30 : connection.givenUpIn});
    }
    for (std::size_t i = 0; i < greeted.size(); ++i)
        for (std::size_t j = i + 1; j < greeted.size(); ++j) {
            const bool together = greeted[i].from <= greeted[j].to && greeted[j].from <= greeted[i].to;
            if (together && LookAlikeModel(greeted[i].nick, greeted[j].nick))
                std::fprintf(stderr, "greeted alike while both connected: \"%s\" and \"%s\"\n", greeted[i].nick.c_str(),
                             greeted[j].nick.c_str());
            FUZZ_CHECK(!together || !LookAlikeModel(greeted[i].nick, greeted[j].nick));
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    network.clear();
    knocking.clear();
    HubState hub;
    served = &hub;
    ServeHostFunctions(hub);
    hub.options.maxMessageSize = input.ConsumeIntegralInRange<std::size_t>(256, 4096);
    hub.options.maxQueue = input.ConsumeIntegralInRange<std::size_t>(1024, 65536);
    hub.options.maxQueuedTotal = input.ConsumeIntegralInRange<std::size_t>(16 * 1024, 256 * 1024);
    hub.options.maxLagSeconds = input.ConsumeIntegralInRange<unsigned long>(1, 5);
    hub.options.loginTimeoutSeconds = input.ConsumeIntegralInRange<unsigned long>(1, 5);
    hub.options.maxClients = input.ConsumeIntegralInRange<unsigned long>(1, 4);
    hub.options.maxPerAddress = input.ConsumeIntegralInRange<unsigned long>(1, 4);
    hub.clients.reserve(hub.options.maxClients);

    // What the plug-in would register: a command, its help line, a menu entry.
    hostSendTo = reinterpret_cast<SendToFunction>(LookUpHostFunction("SendTo"));
    using RegisterCommandFunction = int32_t(__stdcall*)(const char*, TriggerCommandHandler);
    using RegisterTextFunction = int32_t(__stdcall*)(const char*, const char*, int32_t);
    using RegisterUserCommandFunction = int32_t(__stdcall*)(const char*);
    reinterpret_cast<RegisterCommandFunction>(LookUpHostFunction("RegisterCommand"))("rules", ReplyHandler);
    reinterpret_cast<RegisterTextFunction>(LookUpHostFunction("RegisterHelpString"))("EN", "!rules\t\t\t-\tRules", 0);
    reinterpret_cast<RegisterUserCommandFunction>(LookUpHostFunction("RegisterUserCommand"))(
        "$UserCommand 1 1 Rules$<%[mynick]> !rules&#124;|");
    handlerReply = input.ConsumeBool()
                       ? "<Bot> Be nice.|"
                       : "<Bot> " + std::string(input.ConsumeIntegralInRange<std::size_t>(0, 70000), 'r') + "|";

    std::map<ConnectionHandle, std::string> nicks;
    // Room for a round's closes, made once, as the connection loop does.
    std::vector<ConnectionHandle> closed;
    closed.reserve(hub.options.maxClients + 1);
    std::vector<char> gathered(SEND_SIZE);
    ConnectionHandle nextConnection = 1000;
    // Addresses alike but for their last digits: connections are counted
    // by whole address.
    const char* const hosts[] = {"10.0.0.1", "10.0.0.10", "10.0.0.11"};
    uint32_t now = 1;
    ArmAllocationFailure(input.ConsumeIntegralInRange<uint32_t>(0, 200));

    for (int round = 0; round < 64 && input.remaining_bytes() > 0; ++round) {
        // The network's events of this round.
        const int events = input.ConsumeIntegralInRange<int>(0, 4);
        for (int e = 0; e < events; ++e) {
            const int what = input.ConsumeIntegralInRange<int>(0, 4);
            if (what == 0) {
                // A newcomer, taken or turned away by the round.
                const ConnectionHandle connection = nextConnection++;
                network[connection].host = hosts[input.ConsumeIntegralInRange<int>(0, 2)];
                network[connection].takes = input.ConsumeIntegralInRange<std::size_t>(0, 100000);
                nicks[connection] =
                    input.ConsumeBool() ? "user" + std::to_string(connection) : ChosenNick(input, nicks);
                knocking.push_back(connection);
                continue;
            }
            if (network.empty())
                continue;
            auto it = network.begin();
            std::advance(it, input.ConsumeIntegralInRange<std::size_t>(0, network.size() - 1));
            FakeConnection& connection = it->second;
            if (!connection.open)
                continue;
            if (what == 1 || what == 2) {
                const std::string message = NextMessage(input, hub, it->first, nicks);
                connection.toHub += message;
                connection.sent += message;
            } else if (what == 3)
                connection.takes = input.ConsumeIntegralInRange<std::size_t>(0, 100000);
            else
                connection.hungUp = true;
        }

        // The round as the connection loop serves it, on what a wait found:
        // each connection takes what it takes in a round, a hung-up one
        // nothing.
        for (auto& [handle, connection] : network)
            connection.room = connection.hungUp ? 0 : connection.takes;
        for (auto& client : hub.clients)
            (void)WaitFor(hub, *client, now);
        {
            ProductCall product;
            RunRound(hub, FAKE_NETWORK, now, gathered, closed);
        }
        // The locks the round's newcomers were greeted with.
        for (const auto& client : hub.clients) {
            FakeConnection& connection = network.at(client->connection);
            if (connection.lock.empty())
                connection.lock = client->lock;
        }
        GiveUp(closed, round);
        closed.clear();
        for (auto& [handle, connection] : network)
            NoteGreeting(connection, round);
        // A client whose connection was given up is served no more: it is
        // gone, or (when memory ran out while it was taken out) marked so.
        for (auto& client : hub.clients)
            FUZZ_CHECK(network.at(client->connection).open || (client->closing.closed && IsLeaving(*client)));
        CheckHeld(hub);
        now += input.ConsumeIntegralInRange<uint32_t>(0, 3000);
    }
    DisarmAllocationFailure();

    // What each connection was sent begins with its greeting, or, when the
    // hub held all it could for its clients, with the bot saying so; a
    // newcomer turned away is told why and nothing else.
    constexpr std::string_view greeting = "$Lock EXTENDEDPROTOCOL";
    constexpr std::string_view notDelivered = "<Bot> Not delivered: ";
    constexpr std::string_view turnedAway = "<Bot> This hub ";
    for (const auto& [handle, connection] : network) {
        if (connection.turnedAway) {
            FUZZ_CHECK(connection.fromHub.empty() || connection.fromHub.starts_with(turnedAway));
            continue;
        }
        FUZZ_CHECK(connection.fromHub.starts_with(greeting) || greeting.starts_with(connection.fromHub) ||
                   connection.fromHub.starts_with(notDelivered) || notDelivered.starts_with(connection.fromHub));
    }

    CheckNoTwoGreetedAlike();
    CheckWhoReceivedWhat();

    CloseEveryClient(hub, closed);
    GiveUp(closed, 64);
    // Those still waiting to be accepted go with the listener.
    for (ConnectionHandle connection : knocking)
        network.at(connection).open = false;
    closed.clear();
    FUZZ_CHECK(hub.clients.empty());
    for (const auto& [handle, connection] : network)
        FUZZ_CHECK(!connection.open);
    FUZZ_CHECK(hub.delivery.inputBytes == 0);
    // Every client gone and the registrations' blocks let go of: nothing may
    // still be counted as held.
    hub.menuEntries = CachedBlock{};
    hub.helpList = CachedBlock{};
    FUZZ_CHECK(hub.delivery.heldOutput.bytes == 0);
    return 0;
}
