// The hub's sessions and bounds driven without a socket: bytes in through
// TakeInput, bytes out of each client's outbox, the time given by the test,
// and the end of each round where clients are closed.
#include "host_functions.h"
#include "hub_round.h"
#include "lock_key.h"
#include "nmdc_session.h"
#include "client_writes.h"
#include "queue_bounds.h"
#include "kept_log.h"
#include "queued_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

namespace {

struct Session {
    HubState& hub;
    uint32_t now = 100000;
    std::vector<ConnectionHandle> closed;

    explicit Session(HubState& state) : hub(state) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() { CloseEveryClient(hub, closed); }
};

Client* Find(HubState& hub, ConnectionHandle connection)
{
    for (auto& client : hub.clients)
        if (client->connection == connection)
            return client.get();
    return nullptr;
}

std::string MyInfo(const std::string& nick)
{
    return "$MyINFO $ALL " + nick + " test$ $LAN(T3)\x01$$0$|";
}

// A connection that has logged in as nick, its login bytes taken.
Client& LoggedIn(Session& s, ConnectionHandle connection, const std::string& nick)
{
    std::string address = "10.0.0.1:";
    address += std::to_string(connection);
    Client& client = AddClient(s.hub, connection, address, s.now);
    TakeInput(s.hub, client, "$Key " + KeyFromLock(client.lock) + "|$ValidateNick " + nick + "|" + MyInfo(nick), s.now);
    Take(client);
    return client;
}

void EndTheRound(Session& s)
{
    EndRound(s.hub, s.now, s.closed);
}

// Whatever ends a client's connection, it stays until the end of the round,
// whose close is the only one: its socket handed back once, its buffers
// freed, the others told.
TEST(PreviewHubSession, AClientIsClosedOnlyAtTheEndOfTheRoundAndOnce)
{
    struct Case {
        const char* what;
        bool logsIn;
        std::string input;  // after the login, or after the greeting
        bool takesOutput;   // the refusal's last bytes are written first
        const char* lastBytes;
    };
    const Case cases[] = {
        {"$Quit", true, "$Quit alice|", false, nullptr},
        {"a wrong $Key", false, "$Key nonsense|", true,
         "<Bot> Your client sent a wrong &#36;Key for this hub's &#36;Lock.|"},
        {"$ValidateNick before $Key", false, "$ValidateNick alice|", true, "<Bot> Your client sent no &#36;Key.|"},
        {"a message over the bound", true, "<alice> " + std::string(70000, 'x'), true,
         "<Bot> A message over 65536 bytes: disconnected.|"},
    };
    for (const Case& c : cases) {
        HubState hub;
        Session s(hub);
        Client& bob = LoggedIn(s, 2, "bob");
        Client& alice = c.logsIn ? LoggedIn(s, 1, "alice") : AddClient(hub, 1, "10.0.0.1:1", s.now);
        Take(bob);
        const std::size_t heldBefore = HeldBytes(hub.delivery);
        TakeInput(hub, alice, c.input, s.now);
        ASSERT_EQ(Find(hub, 1), &alice) << c.what;
        EXPECT_TRUE(s.closed.empty()) << c.what;
        if (c.takesOutput) {
            EXPECT_TRUE(alice.closing.refusing) << c.what;
            EndTheRound(s);  // not yet: its last bytes are not written
            ASSERT_EQ(Find(hub, 1), &alice) << c.what;
            EXPECT_TRUE(Take(alice).ends_with(c.lastBytes)) << c.what;
        }
        EndTheRound(s);
        EXPECT_EQ(Find(hub, 1), nullptr) << c.what;
        EXPECT_EQ(s.closed, std::vector<ConnectionHandle>{1}) << c.what;
        EXPECT_EQ(Take(bob), c.logsIn ? "$Quit alice|" : "") << c.what;
        EXPECT_LE(HeldBytes(hub.delivery), heldBefore) << c.what << ": its buffers are freed";
        EndTheRound(s);
        EXPECT_EQ(s.closed, std::vector<ConnectionHandle>{1}) << c.what << ": closed once";
        s.closed.clear();
    }
}

// What would take the bytes held over the bound is refused for the client
// it is for, which is told; a client with little waiting may use the last
// eighth; what is larger than the whole bound never fits.
TEST(PreviewHubSession, TheTotalBoundRefusesForTheClientItIsFor)
{
    constexpr std::size_t BOUND = 1u << 20;
    struct Case {
        const char* what;
        std::size_t deafHolds;  // queued for another client that reads nothing
        bool askerIsDeaf;       // the bytes are for that client itself
        std::size_t bytes;
        QueueResult result;
    };
    const Case cases[] = {
        {"room", 0, false, 100000, QueueResult::Queued},
        {"a client with little waiting uses the last eighth", 900000, false, 50000, QueueResult::Queued},
        {"over the whole bound", 900000, false, 200000, QueueResult::OverTotal},
        {"a client with much waiting stops at seven eighths", 900000, true, 50000, QueueResult::OverTotal},
        {"larger than the bound: never", 0, false, BOUND + 1, QueueResult::NeverFits},
    };
    for (const Case& c : cases) {
        HubState hub;
        hub.options.maxQueuedTotal = BOUND;
        Session s(hub);
        Client& asker = LoggedIn(s, 1, "asker");
        Client& deaf = LoggedIn(s, 2, "deaf");
        Take(asker);
        ASSERT_EQ(QueueToClient(hub, deaf, std::string(c.deafHolds, 'd'), s.now), QueueResult::Queued) << c.what;
        Client& target = c.askerIsDeaf ? deaf : asker;
        const std::size_t waiting = target.outbox.queue.bytes;
        EXPECT_EQ(QueueToClient(hub, target, std::string(c.bytes, 'r'), s.now, "a reply"), c.result) << c.what;
        const std::string told = Take(target).substr(waiting);
        if (c.result == QueueResult::Queued) {
            EXPECT_EQ(told, std::string(c.bytes, 'r')) << c.what;
        } else {
            const std::string expected = c.result == QueueResult::NeverFits
                                             ? "<Bot> Not delivered: a reply of " + std::to_string(c.bytes) +
                                                   " bytes, more than this hub holds for one client (1048576 bytes).|"
                                             : "<Bot> Not delivered: a reply of " + std::to_string(c.bytes) +
                                                   " bytes; this hub holds all it can for its clients. Take what "
                                                   "waits for you, or be disconnected in 30 s.|";
            EXPECT_EQ(told, expected) << c.what;
        }
        EXPECT_FALSE(IsLeaving(asker) || IsLeaving(deaf)) << c.what << ": refusing drops nobody";
    }
}

// A long reply asked for by many is held once: those that do not read it
// cannot hold the bound against one that does.
TEST(PreviewHubSession, TheSameLongReplyIsHeldOnceForEveryAsker)
{
    HubState hub;
    hub.options.maxQueuedTotal = 3u << 20;
    Session s(hub);
    const std::string reply(2u << 20, 'r');
    std::vector<Client*> askers;
    for (ConnectionHandle connection = 1; connection <= 4; ++connection)
        askers.push_back(&LoggedIn(s, connection, "asker" + std::to_string(connection)));
    for (Client* asker : askers)
        Take(*asker);
    const std::size_t held = HeldBytes(hub.delivery);
    for (Client* asker : askers)
        EXPECT_EQ(QueueToClient(hub, *asker, reply, s.now, "a reply"), QueueResult::Queued) << asker->nick;
    EXPECT_LT(HeldBytes(hub.delivery), held + reply.size() + 4096);
    // Taken whole by the one that reads, again and again.
    for (int ask = 0; ask < 3; ++ask) {
        const std::string taken = Take(*askers[0]);
        EXPECT_TRUE(taken == reply) << "ask " << ask << ": " << taken.size() << " bytes";
        EXPECT_EQ(QueueToClient(hub, *askers[0], reply, s.now, "a reply"), QueueResult::Queued) << "ask " << ask;
    }
    // Other bytes are not taken for it.
    std::string other = reply;
    other.back() = 'x';
    EXPECT_EQ(QueueToClient(hub, *askers[1], other, s.now, "a reply"), QueueResult::OverTotal);
}

// A client refused for the bound, one behind, and one with an unfinished
// message: each goes when a lag period passes without its coming closer.
TEST(PreviewHubSession, ALagPeriodWithoutProgressDropsOnlyTheClientThatMadeNone)
{
    enum class Kind { Refused, Behind, Unfinished };
    struct Case {
        const char* what;
        Kind kind;
        bool progresses;  // takes some of its bytes, or finishes its message, within the period
    };
    const Case cases[] = {
        {"refused, takes nothing", Kind::Refused, false},   {"refused, takes some", Kind::Refused, true},
        {"behind, takes nothing", Kind::Behind, false},     {"behind, takes some", Kind::Behind, true},
        {"an unfinished message", Kind::Unfinished, false}, {"a message finished in time", Kind::Unfinished, true},
    };
    for (const Case& c : cases) {
        HubState hub;
        hub.options.maxQueuedTotal = 1u << 20;
        // Only the behind case is behind: each case shows one rule.
        hub.options.maxQueue = c.kind == Kind::Behind ? 65536 : 8u << 20;
        hub.options.maxLagSeconds = 2;
        Session s(hub);
        Client& client = LoggedIn(s, 1, "slow");
        switch (c.kind) {
        case Kind::Refused:
            QueueToClient(hub, client, std::string(900000, 'a'), s.now);
            ASSERT_EQ(QueueToClient(hub, client, std::string(100000, 'b'), s.now), QueueResult::OverTotal) << c.what;
            break;
        case Kind::Behind:
            QueueToClient(hub, client, std::string(100000, 'a'), s.now);
            break;
        case Kind::Unfinished:
            TakeInput(hub, client, "<slow> unfin", s.now);
            break;
        }
        EndTheRound(s);
        s.now += 1500;
        if (c.progresses) {
            if (c.kind == Kind::Unfinished) {
                TakeInput(hub, client, "ished|", s.now);
            } else {
                // Refused, it takes what it holds but a little: holding
                // much that it does not take, it would be dropped for the
                // bound.
                TakeWritten(client.outbox, c.kind == Kind::Refused ? 880000 : 1000);
            }
        }
        EndTheRound(s);
        s.now += 1500;
        EndTheRound(s);
        EXPECT_EQ(Find(hub, 1) == nullptr, !c.progresses) << c.what;
    }
}

// --max-queue is the most that may wait for a client that still counts as
// keeping up: at exactly that many bytes its messages are answered and a
// lag period that takes nothing leaves it be; one byte more and its
// messages wait and the same lag period drops it.
TEST(PreviewHubSession, AClientExactlyAtItsQueueBoundKeepsUpAndOneByteMoreIsBehind)
{
    constexpr std::size_t BOUND = 65536;
    const auto fill = [](HubState& hub, Session& s, std::size_t over) -> Client& {
        hub.options.maxQueuedTotal = 1u << 20;
        hub.options.maxQueue = BOUND;
        hub.options.maxLagSeconds = 2;
        Client& client = LoggedIn(s, 1, "edge");
        EXPECT_EQ(QueueToClient(hub, client, std::string(BOUND + over - client.outbox.queue.bytes, 'a'), s.now),
                  QueueResult::Queued);
        EXPECT_EQ(client.outbox.queue.bytes, BOUND + over);
        return client;
    };
    for (std::size_t over : {std::size_t{0}, std::size_t{1}}) {
        SCOPED_TRACE(over == 0 ? "exactly at --max-queue" : "one byte over --max-queue");
        {
            HubState hub;
            Session s(hub);
            Client& client = fill(hub, s, over);
            EXPECT_EQ(IsBehind(hub, client), over != 0);
            TakeInput(hub, client, "$GetNickList|", s.now);
            EXPECT_EQ(client.outbox.queue.bytes > BOUND + over, over == 0) << "the $GetNickList answered";
            EXPECT_EQ(client.inbox.messagesWaiting, over != 0) << "the $GetNickList held back";
        }
        {
            HubState hub;
            Session s(hub);
            fill(hub, s, over);
            for (int round = 0; round < 3; ++round) {
                EndTheRound(s);
                s.now += 1500;
            }
            EXPECT_EQ(Find(hub, 1) != nullptr, over == 0) << "still connected after a lag period that took nothing";
        }
    }
}

// Pieces go out gathered, and a partial send takes off exactly what the
// socket took, across pieces.
TEST(PreviewHubOutput, GatheredBytesAreTheQueueInOrderWhateverTheSocketTakes)
{
    struct Case {
        const char* what;
        std::vector<std::string> pieces;  // queued one after another, each shared
        std::size_t room;
        std::vector<std::size_t> taken;  // what the socket takes of each gathering
    };
    const Case cases[] = {
        {"small pieces, all at once", {"ab", "cde", "f"}, 64, {6}},
        {"a gathering ends inside a piece", {"abcd", "efgh", "ij"}, 5, {5, 5}},
        {"the socket takes part, inside a piece", {"abcd", "efgh"}, 8, {3, 2, 3}},
        {"one byte at a time", {"ab", "c"}, 2, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        HeldOutput held;
        OutputQueue queue(held);
        std::string all;
        for (const std::string& piece : c.pieces) {
            QueueShared(queue, MakeSharedBlock(held, piece));
            all += piece;
        }
        std::string written;
        for (std::size_t take : c.taken) {
            std::string gathered(c.room, '\0');
            gathered.resize(GatherOutput(queue, gathered.data(), gathered.size()));
            ASSERT_TRUE(all.substr(written.size()).starts_with(gathered)) << c.what << ": " << gathered;
            ASSERT_LE(take, gathered.size()) << c.what;
            written += gathered.substr(0, take);
            TakeOutput(queue, take);
            EXPECT_EQ(queue.bytes, all.size() - written.size()) << c.what;
        }
        EXPECT_EQ(written, all) << c.what;
        EXPECT_TRUE(queue.pieces.empty()) << c.what;
    }
}

// A client that pipelines many messages has a share of each round: the
// rest wait for the next, and another client's turn comes between.
TEST(PreviewHubSession, PipelinedMessagesAreHandledAShareARound)
{
    HubState hub;
    Session s(hub);
    Client& flooder = LoggedIn(s, 1, "flooder");
    Client& other = LoggedIn(s, 2, "other");
    Take(flooder);
    Take(other);
    std::string asks;
    for (int i = 0; i < 1000; ++i)
        asks += "<flooder> !help|";
    TakeInput(hub, flooder, asks, s.now);
    const std::string first = Take(flooder);
    EXPECT_TRUE(flooder.inbox.messagesWaiting);
    EXPECT_LT(first.size(), 1000 * std::string("<Bot> No commands are registered.|").size());
    TakeInput(hub, other, "<other> hello|", s.now);
    EXPECT_EQ(Take(other), "<other> hello|");
    std::size_t answers = 0;
    for (int round = 0; round < 100 && flooder.inbox.messagesWaiting; ++round) {
        HandleWaitingMessages(hub, flooder, s.now);
        const std::string taken = Take(flooder);
        for (std::size_t at = taken.find("<Bot> No commands"); at != std::string::npos;
             at = taken.find("<Bot> No commands", at + 1))
            ++answers;
    }
    EXPECT_FALSE(flooder.inbox.messagesWaiting);
    EXPECT_EQ(answers + first.size() / std::string("<Bot> No commands are registered.|").size(), 1000u)
        << "every !help answered once, in later rounds";
}

// The nick list is one block, made again when a client joins, leaves or
// changes its $MyINFO, and the same block otherwise.
TEST(PreviewHubSession, TheNickListIsSharedUntilItChanges)
{
    HubState hub;
    Session s(hub);
    Client& alice = LoggedIn(s, 1, "alice");
    Client& bob = LoggedIn(s, 2, "bob");
    auto nickList = [&](Client& asker) {
        Take(asker);
        s.now += std::max(NICK_LIST_INTERVAL_MS, MYINFO_INTERVAL_MS);  // each asks and changes at its own pace
        TakeInput(hub, asker, "$GetNickList|", s.now);
        return Take(asker);
    };
    struct Change {
        const char* what;
        std::function<void()> make;
        const char* shows;  // in the list after the change; empty: the list is as it was
        const char* gone;   // no longer in it
    };
    const Change changes[] = {
        {"nothing", [] {}, "", ""},
        // Past $Hello it is in the list, before its $MyINFO.
        {"dave's nick validated",
         [&] {
             Client& dave = AddClient(hub, 4, "10.0.0.1:4", s.now);
             TakeInput(hub, dave, "$Key " + KeyFromLock(dave.lock) + "|$ValidateNick dave|", s.now);
         },
         "dave$$", ""},
        {"carol joins", [&] { LoggedIn(s, 3, "carol"); }, "carol$$", ""},
        {"bob's $MyINFO", [&] { TakeInput(hub, bob, "$MyINFO $ALL bob changed$ $LAN(T3)\x01$$0$|", s.now); },
         "bob changed", "bob test"},
        {"carol leaves",
         [&] {
             TakeInput(hub, *Find(hub, 3), "$Quit carol|", s.now);
             EndTheRound(s);
         },
         "", "carol$$"},
    };
    std::string before = nickList(alice);
    for (const Change& change : changes) {
        const SharedBlock held = hub.nickList;
        change.make();
        const std::string after = nickList(alice);
        if (*change.shows == '\0' && *change.gone == '\0') {
            EXPECT_EQ(hub.nickList, held) << change.what << ": made again";
            EXPECT_EQ(after, before) << change.what;
        }
        if (*change.shows != '\0') {
            EXPECT_NE(after.find(change.shows), std::string::npos) << change.what << ": " << after;
        }
        if (*change.gone != '\0') {
            EXPECT_EQ(after.find(change.gone), std::string::npos) << change.what << ": " << after;
        }
        EXPECT_EQ(nickList(bob), after) << change.what << ": the same for everyone";
        before = after;
    }
}

// A nick that a reader could not tell from the bot's or a logged-in one is
// taken: the same but for bytes the code page does not show, blanks at its
// ends or ASCII case. The log shows the bytes that are not shown escaped.
TEST(PreviewHubSession, ANickThatLooksLikeOneInUseIsTaken)
{
    struct Case {
        std::string nick;
        const char* logged;  // in the refusal's log line; empty: the nick is taken
    };
    const Case cases[] = {
        {"Bot\xA0", "nick \"Bot\\xA0\" is taken: it looks like \"Bot\""},
        {"bot", "nick \"bot\" is taken: it looks like \"Bot\""},
        {"\xA0"
         "alice",
         "nick \"\\xA0alice\" is taken: it looks like \"alice\""},
        {"al\xADice", "nick \"al\\xADice\" is taken: it looks like \"alice\""},
        {"ALICE\x7F", "nick \"ALICE\\x7F\" is taken: it looks like \"alice\""},
        {"alice", "nick \"alice\" is taken"},
        {"alice2", nullptr},
        {"\xE9lise", nullptr},
        // Written in UTF-8: what a client reading UTF-8 shows as nothing.
        {"Bot\xE2\x80\x8B", "nick \"Bot\\xE2\\x80\\x8B\" is taken: it looks like \"Bot\""},
        {"Bo\xE2\x80\xAEt", "nick \"Bo\\xE2\\x80\\xAEt\" is taken: it looks like \"Bot\""},
        {"\xEF\xBB\xBF"
         "alice",
         "nick \"\\xEF\\xBB\\xBFalice\" is taken: it looks like \"alice\""},
        {"alice\xC2\xA0", "nick \"alice\\xC2\\xA0\" is taken: it looks like \"alice\""},
        {"alice\xE2\x80\xA8", "nick \"alice\\xE2\\x80\\xA8\" is taken: it looks like \"alice\""},
    };
    for (const Case& c : cases) {
        HubState hub;
        std::vector<std::string> log;
        KeepLog(hub, log);
        Session s(hub);
        LoggedIn(s, 1, "alice");
        Client& newcomer = AddClient(hub, 2, "10.0.0.1:2", s.now);
        Take(newcomer);
        log.clear();
        TakeInput(hub, newcomer, "$Key " + KeyFromLock(newcomer.lock) + "|$ValidateNick " + c.nick + "|", s.now);
        const std::string sent = Take(newcomer);
        if (c.logged == nullptr) {
            EXPECT_EQ(sent, "$Hello " + c.nick + "|") << c.nick;
            EXPECT_FALSE(IsLeaving(newcomer)) << c.nick;
            continue;
        }
        EXPECT_TRUE(sent.ends_with("$ValidateDenide " + c.nick + "|")) << c.nick << ": " << sent;
        EXPECT_TRUE(IsLeaving(newcomer)) << c.nick;
        ASSERT_EQ(log.size(), 1u) << c.nick;
        EXPECT_TRUE(log[0].ends_with(c.logged)) << log[0];
    }
}

// What a client typed reads in the log as it is: a backslash it typed is
// written \x5C, so that "\xA0" typed by hand does not read as the log's
// escape of a no-break space, and an invisible character in UTF-8 is
// escaped, in every line that names the client.
TEST(PreviewHubSession, TheLogShowsANickAsTyped)
{
    struct Case {
        std::string nick;
        const char* shown;
    };
    const Case cases[] = {
        {"Bob\\xA0", "Bob\\x5CxA0"},
        {"Eve\xE2\x80\x8B", "Eve\\xE2\\x80\\x8B"},
        {"C:\\dir", "C:\\x5Cdir"},
    };
    for (const Case& c : cases) {
        HubState hub;
        std::vector<std::string> log;
        KeepLog(hub, log);
        Session s(hub);
        Client& client = LoggedIn(s, 1, c.nick);
        TakeInput(hub, client, "$Quit " + c.nick + "|", s.now);
        EndTheRound(s);
        const std::string shown = c.shown;
        ASSERT_EQ(log.size(), 3u) << c.nick;
        EXPECT_EQ(log[1], "login: " + shown + " (client 1) from 10.0.0.1:1") << c.nick;
        EXPECT_EQ(log[2], "logout: " + shown + " (client 1): quit") << c.nick;
    }
}

// The plug-in's SendTo of a reply that can never be held: refused at once,
// failure returned, and the asker told how large it was.
int32_t sentBy = -1;
void __stdcall SendHuge(int32_t, int32_t clientId, int32_t, int32_t, uint8_t)
{
    const auto sendTo = reinterpret_cast<SendToFunction>(LookUpHostFunction("SendTo"));
    const std::string reply(2u << 20, 'h');
    sentBy = sendTo(clientId, reply.data(), static_cast<int32_t>(reply.size()));
}

TEST(PreviewHubSession, AReplyThatCanNeverFitIsRefusedToThePlugInAndTheAskerIsTold)
{
    HubState hub;
    ServeHostFunctions(hub);
    hub.options.maxQueuedTotal = 1u << 20;
    const int32_t id = AddCommand(hub.registrations, "huge", &SendHuge);
    ASSERT_NE(id, NO_REGISTRATION);
    {
        Session s(hub);
        Client& asker = LoggedIn(s, 1, "asker");
        TakeInput(hub, asker, "<asker> !huge|", s.now);
        EXPECT_EQ(sentBy, 0);
        EXPECT_EQ(Take(asker),
                  "<Bot> Not delivered: a reply of 2097152 bytes, more than this hub holds for one client (1048576 "
                  "bytes).|");
        EXPECT_FALSE(IsLeaving(asker));
    }
    EXPECT_TRUE(RemoveCommand(hub.registrations, id));
}

}  // namespace

namespace {

std::string MyInfoSaying(const std::string& nick, const std::string& description)
{
    return "$MyINFO $ALL " + nick + " " + description + "$ $LAN(T3)\x01$$0$|";
}

std::size_t Count(const std::string& text, std::string_view what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// A client's $MyINFO changes and nick-list asks are done once an interval:
// what comes sooner is held, and the latest done when the interval is over.
TEST(PreviewHubPace, ChangesAndAsksThatComeTooSoonAreHeldAndTheLatestDoneInTime)
{
    HubState hub;
    Session s(hub);
    Client& changer = LoggedIn(s, 1, "changer");
    Client& other = LoggedIn(s, 2, "other");
    Take(changer);
    Take(other);
    const uint32_t loggedInAt = s.now;
    TakeInput(hub, changer, MyInfoSaying("changer", "one") + MyInfoSaying("changer", "two"), s.now + 1);
    s.now += MYINFO_INTERVAL_MS - 1;
    EndTheRound(s);
    EXPECT_EQ(Take(other), "") << "held until its interval is over";
    s.now = loggedInAt + MYINFO_INTERVAL_MS;
    EndTheRound(s);
    EXPECT_EQ(Take(other), MyInfoSaying("changer", "two")) << "the latest alone";
    EXPECT_EQ(changer.myInfo, MyInfoSaying("changer", "two"));
    s.now += MYINFO_INTERVAL_MS;
    TakeInput(hub, changer, MyInfoSaying("changer", "three"), s.now);
    EXPECT_EQ(Take(other), MyInfoSaying("changer", "three")) << "in its own time: at once";

    TakeInput(hub, other, "$GetNickList|", s.now);
    EXPECT_EQ(Count(Take(other), "$NickList "), 1u) << "the first ask: at once";
    TakeInput(hub, other, "$GetNickList|$GetNickList|$GetNickList|", s.now + 1);
    EXPECT_EQ(Take(other), "");
    s.now += NICK_LIST_INTERVAL_MS;
    EndTheRound(s);
    EXPECT_EQ(Count(Take(other), "$NickList "), 1u) << "one answer for the asks held";
    EndTheRound(s);
    EXPECT_EQ(Take(other), "");
}

// Nobody speaks for another nick: a $MyINFO for another nick is relayed
// neither at once, nor held and relayed once the sender's pace interval is
// over, nor kept for the nick list; the sender stays connected all along,
// and its own next change goes out as usual.
TEST(PreviewHubPace, AMyInfoForAnotherNickIsNeverRelayed)
{
    struct Case {
        const char* what;
        uint32_t sentAfter;  // ms after the sender's own last change
    };
    const Case cases[] = {
        {"within the pace interval", 1},
        {"just as it is over", MYINFO_INTERVAL_MS},
        {"long after it", 10 * MYINFO_INTERVAL_MS},
    };
    for (const Case& c : cases) {
        HubState hub;
        Session s(hub);
        Client& alice = LoggedIn(s, 1, "alice");
        Client& mallory = LoggedIn(s, 2, "mallory");
        Take(alice);
        Take(mallory);
        const std::string aliceInfo = alice.myInfo;
        s.now += c.sentAfter;
        TakeInput(hub, mallory, MyInfoSaying("alice", "forged") + MyInfoSaying("ALICE", "forged"), s.now);
        EXPECT_EQ(Take(alice), "") << c.what << ": at once";
        s.now += MYINFO_INTERVAL_MS;
        EndTheRound(s);
        EXPECT_EQ(Take(alice), "") << c.what << ": once the interval is over";
        EXPECT_EQ(alice.myInfo, aliceInfo) << c.what;
        EXPECT_FALSE(IsLeaving(mallory)) << c.what;
        TakeInput(hub, alice, "$GetNickList|", s.now);
        const std::string list = Take(alice);
        EXPECT_EQ(list.find("forged"), std::string::npos) << c.what << ": " << list;
        EXPECT_NE(list.find(aliceInfo), std::string::npos) << c.what << ": " << list;
        s.now += MYINFO_INTERVAL_MS;
        TakeInput(hub, mallory, MyInfoSaying("mallory", "own"), s.now);
        EXPECT_EQ(Take(alice), MyInfoSaying("mallory", "own")) << c.what << ": its own change";
    }
}

// A client pipelining many messages has a share of the round that is the
// larger the fewer clients have work: alone, the whole round.
TEST(PreviewHubPace, AShareOfARoundLimitsAClientOnlyWhileOthersWait)
{
    struct Case {
        int clientsWithWork;  // 0: not counted, as in a session driven without the loop
        std::size_t handled;
    };
    const Case cases[] = {{1, 1000}, {2, ROUND_MESSAGES / 2}, {100, ROUND_MESSAGES / 100}, {0, MESSAGES_PER_SHARE}};
    const std::string answer = "<Bot> No commands are registered.|";
    for (const Case& c : cases) {
        HubState hub;
        Session s(hub);
        Client& chatter = LoggedIn(s, 1, "chatter");
        Take(chatter);
        std::string asks;
        for (int i = 0; i < 1000; ++i)
            asks += "<chatter> !help|";
        BeginRound(hub.delivery, c.clientsWithWork);
        TakeInput(hub, chatter, asks, s.now);
        EXPECT_EQ(Count(Take(chatter), answer), c.handled) << c.clientsWithWork << " with work";
        EXPECT_EQ(chatter.inbox.messagesWaiting, c.handled < 1000) << c.clientsWithWork << " with work";
    }
}

// However many clients have work, a round handles ROUND_MESSAGES at most,
// shared alike among them; the rest wait for later rounds.
TEST(PreviewHubPace, ARoundHandlesABoundedNumberOfMessagesSharedAmongAllClients)
{
    HubState hub;
    Session s(hub);
    std::vector<Client*> clients;
    for (ConnectionHandle connection = 1; connection <= 100; ++connection)
        clients.push_back(&LoggedIn(s, connection, std::string("c").append(std::to_string(connection))));
    for (Client* client : clients)
        Take(*client);
    EndTheRound(s);
    BeginRound(hub.delivery, 100);
    for (Client* client : clients) {
        std::string asks;
        for (int i = 0; i < 20; ++i)
            asks += "<" + client->nick + "> !help|";
        TakeInput(hub, *client, asks, s.now);
    }
    std::size_t total = 0;
    for (Client* client : clients) {
        const std::size_t answers = Count(Take(*client), "<Bot> No commands");
        EXPECT_EQ(answers, static_cast<std::size_t>(ROUND_MESSAGES / 100)) << client->nick;
        total += answers;
    }
    EXPECT_LE(total, static_cast<std::size_t>(ROUND_MESSAGES));
    for (int round = 0; round < 10 && total < 2000; ++round) {
        EndTheRound(s);
        BeginRound(hub.delivery, 100);
        for (Client* client : clients) {
            HandleWaitingMessages(hub, *client, s.now);
            total += Count(Take(*client), "<Bot> No commands");
        }
    }
    EXPECT_EQ(total, 2000u) << "every ask answered in later rounds";
}

// A newcomer's login is handled in one round however many clients have
// work: its steps do not wait a round each behind the crowd's shares of one.
TEST(PreviewHubPace, ALoginIsHandledInOneRoundWhateverTheCrowdsShares)
{
    HubState hub;
    Session s(hub);
    Client& newcomer = AddClient(hub, 1, "10.0.0.1:1", s.now);
    Take(newcomer);
    BeginRound(hub.delivery, 1000);
    TakeInput(hub, newcomer,
              "$Supports NoHello|$Key " + KeyFromLock(newcomer.lock) +
                  "|$ValidateNick newcomer|$Version 1,0091|$GetNickList|" + MyInfo("newcomer"),
              s.now);
    EXPECT_EQ(newcomer.stage, LoginStage::LoggedIn);
    const std::string got = Take(newcomer);
    EXPECT_NE(got.find("$Hello newcomer|"), std::string::npos) << got;
    EXPECT_NE(got.find("$NickList "), std::string::npos) << got;
    EXPECT_FALSE(newcomer.inbox.messagesWaiting);
}

// Commands of the test's own, counting their runs.
int bigRuns = 0;
int smallRuns = 0;
int hugeRuns = 0;

void Reply(int32_t clientId, std::size_t bytes)
{
    const auto sendTo = reinterpret_cast<SendToFunction>(LookUpHostFunction("SendTo"));
    const std::string reply(bytes, 'r');
    sendTo(clientId, reply.data(), static_cast<int32_t>(reply.size()));
}

void __stdcall RunBig(int32_t, int32_t clientId, int32_t, int32_t, uint8_t)
{
    ++bigRuns;
    Reply(clientId, 10u << 20);
}

void __stdcall RunSmall(int32_t, int32_t clientId, int32_t, int32_t, uint8_t)
{
    ++smallRuns;
    Reply(clientId, 10);
}

void __stdcall RunHuge(int32_t, int32_t clientId, int32_t, int32_t, uint8_t)
{
    ++hugeRuns;
    Reply(clientId, 2u << 20);
}

// A command whose last reply was long waits for a round with room for it,
// while the messages of others are handled; the first of a round always
// has room.
TEST(PreviewHubPace, WorkKnownToBeLargeWaitsForARoundWithRoomForIt)
{
    HubState hub;
    ServeHostFunctions(hub);
    hub.options.maxQueue = 64u << 20;  // nobody is behind for its long replies
    const int32_t big = AddCommand(hub.registrations, "big", &RunBig);
    const int32_t small = AddCommand(hub.registrations, "small", &RunSmall);
    bigRuns = smallRuns = 0;
    {
        Session s(hub);
        Client& twice = LoggedIn(s, 1, "twice");
        Client& once = LoggedIn(s, 2, "once");
        Client& quick = LoggedIn(s, 3, "quick");
        EndTheRound(s);
        BeginRound(hub.delivery, 3);
        TakeInput(hub, twice, "<twice> !big|<twice> !big|", s.now);
        TakeInput(hub, once, "<once> !big|", s.now);
        TakeInput(hub, quick, "<quick> !small|", s.now);
        EXPECT_EQ(bigRuns, 1) << "its reply's size known, the second waits";
        EXPECT_EQ(smallRuns, 1) << "the others are handled meanwhile";
        EXPECT_EQ(hub.delivery.resumeAt, twice.id);
        for (int round = 2; round <= 3; ++round) {
            EndTheRound(s);
            BeginRound(hub.delivery, 2);
            HandleWaitingMessages(hub, twice, s.now);
            HandleWaitingMessages(hub, once, s.now);
            EXPECT_EQ(bigRuns, round) << "one a round";
        }
        EXPECT_FALSE(twice.inbox.messagesWaiting || once.inbox.messagesWaiting);
    }
    EXPECT_TRUE(RemoveCommand(hub.registrations, big));
    EXPECT_TRUE(RemoveCommand(hub.registrations, small));
}

// A reply larger than the bound is refused at once on every later ask: the
// command is not run again until the registrations change.
TEST(PreviewHubPace, AReplyThatNeverFitsIsRefusedWithoutRunningItsCommandAgain)
{
    HubState hub;
    ServeHostFunctions(hub);
    hub.options.maxQueuedTotal = 1u << 20;
    int32_t id = AddCommand(hub.registrations, "huge", &RunHuge);
    hugeRuns = 0;
    {
        Session s(hub);
        Client& asker = LoggedIn(s, 1, "asker");
        constexpr int ASKS = 50;
        for (int ask = 0; ask < ASKS; ++ask) {
            TakeInput(hub, asker, "<asker> !huge|", s.now);
            EndTheRound(s);
            s.now += 100;
        }
        EXPECT_EQ(hugeRuns, 1);
        EXPECT_EQ(Count(Take(asker), "<Bot> Not delivered: a reply of 2097152 bytes, more than this hub holds for one "
                                     "client (1048576 bytes).|"),
                  static_cast<std::size_t>(ASKS))
            << "told every time";
        EXPECT_FALSE(IsLeaving(asker));
        EXPECT_TRUE(RemoveCommand(hub.registrations, id));
        id = AddCommand(hub.registrations, "huge", &RunHuge);
        TakeInput(hub, asker, "<asker> !huge|", s.now);
        EXPECT_EQ(hugeRuns, 2) << "registered again: run again";
    }
    EXPECT_TRUE(RemoveCommand(hub.registrations, id));
}

// However much waits for a client, a round sends it SHARE_OF_A_ROUND bytes
// at most, in sends of SEND_SIZE at most, in order; a socket that takes less
// holds no more this round; a failed send marks the client.
struct RecordedSocket {
    std::size_t takes = 0;  // per send
    bool fails = false;
    std::string sent;
    std::size_t sends = 0;
};

SendResult SendToRecorded(void* context, ConnectionHandle, std::string_view bytes)
{
    RecordedSocket& socket = *static_cast<RecordedSocket*>(context);
    ++socket.sends;
    EXPECT_LE(bytes.size(), SEND_SIZE);
    if (socket.fails)
        return {SendStatus::Failed, 0};
    const std::size_t taken = std::min(bytes.size(), socket.takes);
    socket.sent.append(bytes.substr(0, taken));
    return {SendStatus::Sent, taken};
}

TEST(PreviewHubOutput, ARoundSendsAClientItsShareAtMost)
{
    struct Case {
        const char* what;
        std::size_t takes;
        bool fails;
        std::size_t sent;
        std::size_t sends;
    };
    const Case cases[] = {
        {"a socket that takes everything", ~std::size_t{0}, false, SHARE_OF_A_ROUND, SHARE_OF_A_ROUND / SEND_SIZE},
        {"a socket that takes a little", 1000, false, 1000, 1},
        {"a failed connection", 0, true, 0, 1},
    };
    for (const Case& c : cases) {
        HubState hub;
        Session s(hub);
        Client& reader = LoggedIn(s, 1, "reader");
        Take(reader);
        std::string waiting;
        for (int i = 0; waiting.size() < 4 * SHARE_OF_A_ROUND; ++i)
            waiting += "<Bot> line " + std::to_string(i) + "|";
        ASSERT_EQ(QueueToClient(hub, reader, waiting, s.now), QueueResult::Queued);
        std::vector<char> gathered(SEND_SIZE);
        const uint64_t takenBefore = reader.outbox.bytesWritten;
        RecordedSocket socket{c.takes, c.fails, {}, 0};
        WriteToClient(reader, gathered, SHARE_OF_A_ROUND, ConnectionSender{SendToRecorded, &socket});
        EXPECT_EQ(IsLeaving(reader), c.fails) << c.what;
        EXPECT_EQ(socket.sent.size(), c.sent) << c.what;
        EXPECT_EQ(socket.sends, c.sends) << c.what;
        EXPECT_EQ(socket.sent, waiting.substr(0, socket.sent.size())) << c.what << ": in order";
        EXPECT_EQ(reader.outbox.queue.bytes, waiting.size() - socket.sent.size()) << c.what;
        EXPECT_EQ(reader.outbox.bytesWritten - takenBefore, socket.sent.size()) << c.what << ": counted as taken";
    }
}

// The clients a round answered are written first, then the rest in their
// order: a probe's short reply does not wait behind the sends of a crowd's
// broadcasts. The next round starts with none answered.
SendResult SendInOrder(void* context, ConnectionHandle connection, std::string_view bytes)
{
    static_cast<std::vector<ConnectionHandle>*>(context)->push_back(connection);
    return {SendStatus::Sent, bytes.size()};
}

TEST(PreviewHubOutput, TheClientsARoundAnsweredAreWrittenFirst)
{
    HubState hub;
    Session s(hub);
    Client& talker = LoggedIn(s, 1, "talker");
    Take(LoggedIn(s, 2, "listener"));
    Client& probe = LoggedIn(s, 3, "probe");
    Take(talker);
    std::vector<char> gathered(SEND_SIZE);
    std::vector<ConnectionHandle> order;
    const auto everyone = [](const Client& client, const void*) { return client.outbox.queue.bytes > 0; };
    WriteRound(hub, everyone, nullptr, gathered, ConnectionSender{SendInOrder, &order});  // the logins' round
    EndTheRound(s);
    BeginRound(hub.delivery, 2);
    TakeInput(hub, talker, "<talker> hello|", s.now);
    TakeInput(hub, probe, "<probe> !help|", s.now);
    order.clear();
    WriteRound(hub, everyone, nullptr, gathered, ConnectionSender{SendInOrder, &order});
    EXPECT_EQ(order, (std::vector<ConnectionHandle>{1, 3, 2}));
    EndTheRound(s);
    QueueToAll(hub, "<Bot> news|", LoginStage::Validated, s.now);
    order.clear();
    WriteRound(hub, everyone, nullptr, gathered, ConnectionSender{SendInOrder, &order});
    EXPECT_EQ(order, (std::vector<ConnectionHandle>{1, 2, 3})) << "none answered in this round";
}

// Besides the clients it answered, a round writes WRITES_PER_ROUND at most;
// the next goes on where it stopped, so each is written in its turn.
TEST(PreviewHubOutput, ARoundWritesABoundedNumberOfClientsAndTheNextGoesOn)
{
    HubState hub;
    Session s(hub);
    const std::size_t clients = WRITES_PER_ROUND + 44;
    for (ConnectionHandle connection = 1; connection <= clients; ++connection)
        LoggedIn(s, connection, std::string("c").append(std::to_string(connection)));
    std::vector<char> gathered(SEND_SIZE);
    std::vector<ConnectionHandle> order;
    const auto everyone = [](const Client& client, const void*) { return client.outbox.queue.bytes > 0; };
    std::vector<ConnectionHandle> expected;
    for (ConnectionHandle connection = 1; connection <= clients; ++connection)
        expected.push_back(connection);
    for (const auto& client : hub.clients)
        Take(*client);
    WriteRound(hub, everyone, nullptr, gathered, ConnectionSender{SendInOrder, &order});  // the logins' round
    ASSERT_TRUE(order.empty());
    QueueToAll(hub, "<Bot> news|", LoginStage::Validated, s.now);
    WriteRound(hub, everyone, nullptr, gathered, ConnectionSender{SendInOrder, &order});
    EXPECT_EQ(order, std::vector<ConnectionHandle>(expected.begin(), expected.begin() + WRITES_PER_ROUND));
    // Those written have more by the next round: it still begins after them.
    QueueToAll(hub, "<Bot> more|", LoginStage::Validated, s.now);
    order.clear();
    WriteRound(hub, everyone, nullptr, gathered, ConnectionSender{SendInOrder, &order});
    std::vector<ConnectionHandle> next(expected.begin() + WRITES_PER_ROUND, expected.end());
    next.insert(next.end(), expected.begin(), expected.begin() + (WRITES_PER_ROUND - next.size()));
    EXPECT_EQ(order, next);
    order.clear();
    WriteRound(hub, everyone, nullptr, gathered, ConnectionSender{SendInOrder, &order});
    EXPECT_EQ(order, std::vector<ConnectionHandle>(expected.begin() + (WRITES_PER_ROUND - 44),
                                                   expected.begin() + WRITES_PER_ROUND));
    for (const auto& client : hub.clients)
        EXPECT_EQ(client->outbox.queue.bytes, 0u) << client->nick;
}

// Chat lines a client pipelines are relayed together, and what it sends
// between them is handled in its place: everyone gets every line, in order,
// and the sender's own answers come between the lines they came between.
TEST(PreviewHubPace, ChatLinesRelayedTogetherKeepTheirOrder)
{
    HubState hub;
    Session s(hub);
    Client& alice = LoggedIn(s, 1, "alice");
    Client& bob = LoggedIn(s, 2, "bob");
    Take(alice);
    Take(bob);
    BeginRound(hub.delivery, 1);
    TakeInput(hub, alice, "<alice> one|<alice> two|<alice> !help|<alice> three|$GetNickList|<alice> four|", s.now);
    EXPECT_EQ(Take(bob), "<alice> one|<alice> two|<alice> three|<alice> four|");
    const std::string own = Take(alice);
    const std::size_t two = own.find("<alice> two|");
    const std::size_t help = own.find("<Bot> No commands are registered.|");
    const std::size_t three = own.find("<alice> three|");
    const std::size_t list = own.find("$NickList ");
    const std::size_t four = own.find("<alice> four|");
    EXPECT_TRUE(own.starts_with("<alice> one|<alice> two|")) << own;
    EXPECT_TRUE(two < help && help < three && three < list && list < four && four != std::string::npos) << own;
}

}  // namespace

namespace {

// Chat lines and private messages past their sender's allowance wait in
// its inbox and are relayed in order as the allowance grows; the sender is
// told once, and the log says so once.
TEST(PreviewHubPace, ChatAndPrivateMessagesPastTheSendersRateAreHeldThenRelayedInOrder)
{
    struct Case {
        const char* what;
        std::string (*line)(int number);
    };
    const std::string text(60000, 'x');
    static std::string shared;
    shared = text;
    const Case cases[] = {
        {"chat lines", [](int number) { return "<sender> " + std::to_string(number) + " " + shared + "|"; }},
        {"private messages",
         [](int number) {
             return "$To: reader From: sender $<sender> " + std::to_string(number) + " " + shared + "|";
         }},
    };
    for (const Case& c : cases) {
        HubState hub;
        std::vector<std::string> log;
        KeepLog(hub, log);
        Session s(hub);
        Client& sender = LoggedIn(s, 1, "sender");
        Client& reader = LoggedIn(s, 2, "reader");
        Take(sender);
        Take(reader);
        const std::size_t lineBytes = c.line(10).size();
        const int atOnce = static_cast<int>(CHAT_BURST / lineBytes);
        const int sent = atOnce + 3;
        std::string lines;
        for (int i = 10; i < 10 + sent; ++i)
            lines += c.line(i);
        TakeInput(hub, sender, lines, s.now);
        std::string relayed;
        for (int round = 0; round < 20; ++round) {
            HandleWaitingMessages(hub, sender, s.now);
            relayed += Take(reader);
            EndTheRound(s);
        }
        std::string expected;
        for (int i = 10; i < 10 + atOnce; ++i)
            expected += c.line(i);
        EXPECT_EQ(relayed.size(), expected.size()) << c.what << ": the burst at once, the rest held";
        EXPECT_TRUE(relayed == expected) << c.what << ": in order";
        EXPECT_TRUE(ChatHeld(sender.pace, s.now)) << c.what;
        // Time for one line more: the next in order, and no other.
        s.now += static_cast<uint32_t>(lineBytes * 1000 / CHAT_RATE + 1);
        HandleWaitingMessages(hub, sender, s.now);
        EXPECT_TRUE(Take(reader) == c.line(10 + atOnce)) << c.what << ": the next one";
        s.now += 10000;
        for (int round = 0; round < 4; ++round)
            HandleWaitingMessages(hub, sender, s.now);
        EXPECT_TRUE(Take(reader) == c.line(11 + atOnce) + c.line(12 + atOnce)) << c.what << ": the rest, in order";
        EXPECT_FALSE(sender.inbox.messagesWaiting) << c.what;
        EXPECT_EQ(Count(Take(sender), "<Bot> You send faster than this hub relays"), 1u) << c.what << ": told once";
        std::size_t logged = 0;
        for (const std::string& line : log)
            logged += line.find("sends chat lines and private messages faster than") != std::string::npos;
        EXPECT_EQ(logged, 1u) << c.what << ": logged once";
    }
}

// A private message for a client already behind is not queued for it: its
// sender is told so.
TEST(PreviewHubPace, APrivateMessageForAClientAlreadyBehindIsRefusedToItsSender)
{
    struct Case {
        const char* what;
        std::size_t waiting;  // for the target before the message
        bool delivered;
    };
    const Case cases[] = {
        {"a target within its bound", 4096, true},
        {"a target behind", 4097, false},
    };
    for (const Case& c : cases) {
        HubState hub;
        hub.options.maxQueue = 4096;
        Session s(hub);
        Client& sender = LoggedIn(s, 1, "sender");
        Client& target = LoggedIn(s, 2, "target");
        Take(sender);
        Take(target);
        ASSERT_EQ(QueueToClient(hub, target, std::string(c.waiting, 'w'), s.now), QueueResult::Queued);
        const std::size_t before = target.outbox.queue.bytes;
        const std::string message = "$To: target From: sender $<sender> hello|";
        TakeInput(hub, sender, message, s.now);
        const std::string told = Take(sender);
        if (c.delivered) {
            EXPECT_EQ(target.outbox.queue.bytes, before + message.size()) << c.what;
            EXPECT_EQ(told, "") << c.what;
        } else {
            EXPECT_EQ(target.outbox.queue.bytes, before) << c.what << ": not queued";
            EXPECT_EQ(told, "<Bot> Not delivered to target: more than 4096 bytes wait for it already.|") << c.what;
        }
    }
}

}  // namespace

namespace {

// A round handles ROUND_MESSAGES at most, however the shares fall: when
// the loop counted fewer clients with work than have it, the first ones'
// shares fill the round and the rest wait for the next.
TEST(PreviewHubPace, ARoundHandlesItsMessagesAtMostWhateverTheShares)
{
    struct Case {
        const char* what;
        int counted;  // clients with work, as the round counted them
        int asks;     // by each of two clients
        std::size_t first;
        std::size_t second;
    };
    const Case cases[] = {
        {"two counted: half the round each", 2, 600, ROUND_MESSAGES / 2, ROUND_MESSAGES / 2},
        {"one counted: the first fills the round", 1, 1100, ROUND_MESSAGES, 0},
    };
    for (const Case& c : cases) {
        HubState hub;
        Session s(hub);
        Client& one = LoggedIn(s, 1, "one");
        Client& two = LoggedIn(s, 2, "two");
        Take(one);
        Take(two);
        EndTheRound(s);
        BeginRound(hub.delivery, c.counted);
        for (Client* client : {&one, &two}) {
            std::string asks;
            for (int i = 0; i < c.asks; ++i)
                asks += "<" + client->nick + "> !help|";
            TakeInput(hub, *client, asks, s.now);
        }
        EXPECT_EQ(Count(Take(one), "<Bot> No commands"), c.first) << c.what;
        EXPECT_EQ(Count(Take(two), "<Bot> No commands"), c.second) << c.what;
    }
}

int giantRuns = 0;

void __stdcall RunGiant(int32_t, int32_t clientId, int32_t, int32_t, uint8_t)
{
    ++giantRuns;
    Reply(clientId, ROUND_BYTES + 1024);
}

// Work larger than a whole round's bytes is done once a round: the first
// ask runs (its size not yet known), the next waits for the next round.
TEST(PreviewHubPace, OneReplyLargerThanARoundIsMadeEachRound)
{
    HubState hub;
    ServeHostFunctions(hub);
    hub.options.maxQueue = 64u << 20;
    const int32_t giant = AddCommand(hub.registrations, "giant", &RunGiant);
    giantRuns = 0;
    {
        Session s(hub);
        Client& first = LoggedIn(s, 1, "first");
        Client& second = LoggedIn(s, 2, "second");
        EndTheRound(s);
        BeginRound(hub.delivery, 2);
        TakeInput(hub, first, "<first> !giant|", s.now);
        TakeInput(hub, second, "<second> !giant|", s.now);
        EXPECT_EQ(giantRuns, 1) << "one a round";
        EXPECT_TRUE(second.inbox.messagesWaiting);
        Take(first);
        EndTheRound(s);
        BeginRound(hub.delivery, 1);
        HandleWaitingMessages(hub, second, s.now);
        EXPECT_EQ(giantRuns, 2) << "the next in the next round";
    }
    EXPECT_TRUE(RemoveCommand(hub.registrations, giant));
}

// A broadcast copied into each queue costs the round its bytes once for
// each client: the $MyINFO changes of many, each copied for a hundred,
// fill a round's bytes, and the rest wait for the next round.
TEST(PreviewHubPace, ABroadcastIsChargedToTheRoundOnceForEachClient)
{
    HubState hub;
    Session s(hub);
    constexpr int clients = 100;
    constexpr int changers = 50;
    std::vector<Client*> all;
    for (ConnectionHandle connection = 1; connection <= clients; ++connection)
        all.push_back(&LoggedIn(s, connection, std::string("c").append(std::to_string(connection))));
    for (Client* client : all)
        Take(*client);
    s.now += MYINFO_INTERVAL_MS;  // each may change its $MyINFO at once
    EndTheRound(s);
    BeginRound(hub.delivery, changers);
    const std::string description(3900, 'd');
    for (int i = 0; i < changers; ++i)
        TakeInput(hub, *all[i], "$MyINFO $ALL " + all[i]->nick + " " + description + "$ $LAN(T3)\x01$$0$|", s.now);
    const std::size_t changeBytes = all[0]->myInfo.size();
    ASSERT_LT(changeBytes, SHARE_FROM);
    const std::size_t fit = ROUND_BYTES / (changeBytes * clients);
    EXPECT_EQ(Count(Take(*all[clients - 1]), description), fit) << "the rest wait";
    EndTheRound(s);
    BeginRound(hub.delivery, changers);
    for (int i = 0; i < changers; ++i)
        HandleWaitingMessages(hub, *all[i], s.now);
    EXPECT_EQ(Count(Take(*all[clients - 1]), description), static_cast<std::size_t>(changers) - fit)
        << "in the next round";
}

}  // namespace
