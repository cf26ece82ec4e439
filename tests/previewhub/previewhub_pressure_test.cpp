// The hub under pressure, driven without a socket: what it refuses for its
// bound and how often it says so, whom it drops when it stays at its bound,
// who is still read and answered there, what a block costs, and what the
// writes to a connection take off a queue and count as taken.
#include "client_writes.h"
#include "eviction.h"
#include "hub_round.h"
#include "lock_key.h"
#include "nmdc_session.h"
#include "queue_bounds.h"
#include "kept_log.h"
#include "queued_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Session {
    HubState& hub;
    uint32_t now = 100000;
    std::vector<ConnectionHandle> closed;
    std::vector<std::string> log;

    explicit Session(HubState& state) : hub(state) { KeepLog(hub, log); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() { CloseEveryClient(hub, closed); }

    // Log lines that hold text.
    int Logged(std::string_view text) const
    {
        int lines = 0;
        for (const std::string& line : log)
            lines += line.find(text) != std::string::npos;
        return lines;
    }
};

bool Connected(const HubState& hub, const Client* client)
{
    for (const auto& held : hub.clients)
        if (held.get() == client)
            return true;
    return false;
}

// The client's first bytes waiting, as a socket that takes only these would.
void TakeSome(Client& client, std::size_t bytes)
{
    TakeWritten(client.outbox, std::min(bytes, client.outbox.queue.bytes));
}

// "prefix" and the number (built in steps: GCC 12 warns wrongly about a
// literal added to a temporary string).
std::string Numbered(const char* prefix, ConnectionHandle number)
{
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

Client& LoggedIn(Session& s, ConnectionHandle connection, const std::string& nick)
{
    Client& client = AddClient(s.hub, connection, Numbered("10.0.0.1:", connection), s.now);
    TakeInput(s.hub, client,
              "$Key " + KeyFromLock(client.lock) + "|$ValidateNick " + nick + "|$MyINFO $ALL " + nick +
                  " test$ $LAN(T3)\x01$$0$|",
              s.now);
    Take(client);
    return client;
}

// Rounds of half a second until seconds have passed.
void PassSeconds(Session& s, unsigned seconds)
{
    for (unsigned half = 0; half < 2 * seconds; ++half) {
        s.now += 500;
        EndRound(s.hub, s.now, s.closed);
    }
}

// At the bound a lag period long, the clients that hold the most bytes
// they do not take go, the largest first (a block shared by many counting
// as a share), and only until what was refused would fit.
TEST(PreviewHubPressure, TheLargestHolderOfWhatItDoesNotTakeIsDroppedFirst)
{
    HubState hub;
    hub.options.maxQueuedTotal = 2u << 20;
    hub.options.maxLagSeconds = 2;
    Session s(hub);
    Client& medium = LoggedIn(s, 1, "medium");
    Client& large = LoggedIn(s, 2, "large");
    Client& little = LoggedIn(s, 3, "little");
    Client& reader = LoggedIn(s, 4, "reader");
    Client& asker = LoggedIn(s, 5, "asker");
    std::vector<Client*> sharers;
    for (ConnectionHandle connection = 6; connection < 16; ++connection)
        sharers.push_back(&LoggedIn(s, connection, Numbered("sharer", connection)));
    for (const auto& client : hub.clients)
        Take(*client);  // the later logins
    ASSERT_EQ(QueueToClient(hub, medium, std::string(400000, 'm'), s.now), QueueResult::Queued);
    ASSERT_EQ(QueueToClient(hub, large, std::string(600000, 'l'), s.now), QueueResult::Queued);
    ASSERT_EQ(QueueToClient(hub, little, std::string(30000, 's'), s.now), QueueResult::Queued);
    ASSERT_EQ(QueueToClient(hub, reader, std::string(300000, 'r'), s.now), QueueResult::Queued);
    // 200,000 bytes for each, counted as a share of one block: the least.
    {
        const SharedBlock broadcast = MakeSharedBlock(hub.delivery.heldOutput, std::string(200000, 'b'));
        for (Client* sharer : sharers)
            ASSERT_EQ(QueueBlockToClient(hub, *sharer, broadcast, s.now), QueueResult::Queued) << sharer->nick;
    }
    EXPECT_GT(HeldFor(hub, large), HeldFor(hub, medium));
    EXPECT_LT(HeldFor(hub, *sharers[0]), 30000u) << "the broadcast counts as a share for each";

    // Refused: 600,000 bytes more would take it past seven eighths.
    ASSERT_EQ(QueueToClient(hub, asker, std::string(600000, 'a'), s.now, "a reply"), QueueResult::OverTotal);
    Take(asker);
    PassSeconds(s, 1);
    EXPECT_TRUE(s.closed.empty()) << "nobody goes within a lag period";
    TakeSome(reader, 250000);  // takes what it holds, all but a little
    PassSeconds(s, 1);
    EXPECT_FALSE(Connected(hub, &large)) << "the largest holder goes first";
    for (const Client* kept : {&medium, &little, &reader, &asker})
        EXPECT_TRUE(Connected(hub, kept)) << kept->nick << ": one drop made room";
    EXPECT_EQ(s.Logged("it held 600000 bytes it did not take"), 1);
    EXPECT_EQ(QueueToClient(hub, asker, std::string(600000, 'a'), s.now, "a reply"), QueueResult::Queued)
        << "what was refused fits now";
    PassSeconds(s, 3);
    EXPECT_EQ(s.closed.size(), 1u) << "the period at the bound ended with room made";
}

// At the bound a client that holds nothing is still read, a little, and
// answered with a short reply; a newcomer gets its $Lock and its login.
// One that holds much is read no further, and a long reply is refused.
TEST(PreviewHubPressure, AtTheBoundAClientHoldingNothingIsReadAndAnswered)
{
    HubState hub;
    Session s(hub);
    Client& deaf = LoggedIn(s, 1, "deaf");
    Client& probe = LoggedIn(s, 2, "probe");
    ASSERT_EQ(QueueToClient(hub, deaf, std::string(200000, 'd'), s.now), QueueResult::Queued);
    // The bound as the hub reaches it: all it holds.
    hub.options.maxQueuedTotal = HeldBytes(hub.delivery);

    EXPECT_EQ(RoomToRead(hub, deaf, 16384), 0u);
    EXPECT_EQ(RoomToRead(hub, probe, 16384), OVER_BOUND_READ);
    TakeInput(hub, probe, "$GetINFO Bot probe|", s.now);
    EXPECT_EQ(Take(probe), "$MyINFO $ALL Bot Answers trigger commands$ $LAN(T3)\x01$$0$|");
    EXPECT_EQ(QueueToClient(hub, probe, std::string(OVER_BOUND_REPLY + 1, 'r'), s.now, "a reply"),
              QueueResult::OverTotal);
    EXPECT_TRUE(Take(probe).starts_with("<Bot> Not delivered: a reply of 1025 bytes"));

    Client& newcomer = AddClient(hub, 3, "10.0.0.1:3", s.now);
    const std::string greeting = Take(newcomer);
    EXPECT_TRUE(greeting.starts_with("$Lock ")) << greeting;
    EXPECT_NE(greeting.find("$HubName "), std::string::npos) << greeting;
    TakeInput(hub, newcomer, "$Key " + KeyFromLock(newcomer.lock) + "|$ValidateNick newcomer|", s.now);
    EXPECT_EQ(Take(newcomer), "$Hello newcomer|");
    EXPECT_GT(HeldBytes(hub.delivery), hub.options.maxQueuedTotal) << "past the bound by a little";
}

// Past the bound each client adds only a little, whatever it held: the
// bot's word that something was not delivered (never by doubling a large
// block's memory), a newcomer's greeting, login and short reply, and what
// is read of what it sends.
TEST(PreviewHubPressure, PastTheBoundEachClientAddsOnlyALittle)
{
    HubState hub;
    Session s(hub);
    std::vector<Client*> holders;
    for (ConnectionHandle connection = 1; connection <= 20; ++connection)
        holders.push_back(&LoggedIn(s, connection, Numbered("holder", connection)));
    for (Client* holder : holders) {
        Take(*holder);
        ASSERT_EQ(QueueToClient(hub, *holder, std::string(30000, 'x'), s.now), QueueResult::Queued);
    }
    hub.options.maxQueuedTotal = HeldBytes(hub.delivery);
    const std::size_t atTheBound = HeldBytes(hub.delivery);
    for (Client* holder : holders) {
        EXPECT_EQ(QueueToClient(hub, *holder, std::string(100, 'y'), s.now, "a reply"), QueueResult::OverTotal);
        EXPECT_EQ(QueueToClient(hub, *holder, std::string(hub.options.maxQueuedTotal + 1, 'z'), s.now, "a reply"),
                  QueueResult::NeverFits);
    }
    for (ConnectionHandle connection = 21; connection <= 40; ++connection) {
        Client& newcomer = AddClient(hub, connection, Numbered("10.0.0.1:", connection), s.now);
        const std::string nick = Numbered("n", connection);
        TakeInput(hub, newcomer,
                  "$Key " + KeyFromLock(newcomer.lock) + "|$ValidateNick " + nick + "|$MyINFO $ALL " + nick +
                      " test$ $LAN(T3)\x01$$0$|$GetINFO Bot " + nick + "|",
                  s.now);
        TakeInput(hub, newcomer, std::string(RoomToRead(hub, newcomer, 16384), 'u'), s.now);
    }
    EXPECT_LE(HeldBytes(hub.delivery) - atTheBound, 40u * 4096) << "past the bound";
}

// A block queued for many clients counts once; a nick list that would not
// fit is never made, so nothing of it stays counted.
TEST(PreviewHubPressure, ABlockSharedByManyCountsOnceAndARefusedListIsNotKept)
{
    HubState hub;
    Session s(hub);
    std::vector<Client*> clients;
    for (ConnectionHandle connection = 1; connection <= 10; ++connection)
        clients.push_back(&LoggedIn(s, connection, Numbered("c", connection)));
    for (Client* client : clients)
        Take(*client);  // the later logins
    const std::size_t empty = HeldBytes(hub.delivery);
    const std::string broadcast = "<c1> " + std::string(100000, 'x') + "|";
    QueueToAll(hub, broadcast, LoginStage::LoggedIn, s.now);
    EXPECT_LT(HeldBytes(hub.delivery), empty + broadcast.size() + 10 * (OUTPUT_PIECE_COST + 64) + 4096);
    for (Client* client : clients)
        EXPECT_TRUE(Take(*client) == broadcast) << client->nick;

    for (Client* client : clients)
        TakeInput(hub, *client, "$GetNickList|", s.now);
    const std::size_t listed = HeldBytes(hub.delivery);
    ASSERT_TRUE(hub.nickList);
    EXPECT_LT(listed, empty + hub.nickList->size() + 10 * OUTPUT_PIECE_COST + 4096);
    const std::string list = Take(*clients[0]);
    EXPECT_EQ(list.size(), hub.nickList->size());
    EXPECT_TRUE(list.starts_with("$NickList Bot$$c1$$c2$$")) << list.substr(0, 40);
    for (Client* client : clients)
        Take(*client);

    // A change makes the list anew; at a bound it would not fit under (and
    // longer than what a client holding nothing is answered past it), the
    // asker is told and the list is not made.
    s.now += 60000;  // a change, not a flood of them
    TakeInput(hub, *clients[1], "$MyINFO $ALL c2 " + std::string(2000, 'i') + "$ $LAN(T3)\x01$$0$|", s.now);
    for (Client* client : clients)
        Take(*client);
    EXPECT_FALSE(hub.nickList);
    hub.options.maxQueuedTotal = HeldBytes(hub.delivery) + 100;
    const std::size_t before = HeldBytes(hub.delivery);
    TakeInput(hub, *clients[2], "$GetNickList|", s.now);
    EXPECT_FALSE(hub.nickList) << "a list refused is not made";
    EXPECT_TRUE(Take(*clients[2]).starts_with("<Bot> Not delivered: the nick list of "));
    EXPECT_EQ(HeldBytes(hub.delivery), before);
}

// A refused client that takes none of its last bytes goes after the grace
// period; one that takes them goes as soon as it has.
TEST(PreviewHubPressure, ARefusedClientThatDoesNotReadIsClosedAfterItsGrace)
{
    for (bool reads : {false, true}) {
        SCOPED_TRACE(reads ? "takes its last bytes" : "takes nothing");
        HubState hub;
        Session s(hub);
        Client& client = LoggedIn(s, 1, "refused");
        RefuseClient(hub, client, "Go.", "", s.now);
        if (reads)
            Take(client);
        s.now += 4900;
        EndRound(hub, s.now, s.closed);
        EXPECT_EQ(Connected(hub, &client), !reads);
        s.now += 200;
        EndRound(hub, s.now, s.closed);
        EXPECT_EQ(s.closed, std::vector<ConnectionHandle>{1});
    }
}

// The writes to a connection: whatever each send takes (all, part, one
// byte, nothing for now), the connection gets the queue whole and in
// order, and what it took counts as taken.
TEST(PreviewHubPressure, AShortSendTakesOffExactlyWhatTheConnectionTook)
{
    struct Connection {
        std::size_t takes;  // at most this much of each send
        std::string got;
        int sends = 0;
    };
    const auto send = [](void* context, ConnectionHandle, std::string_view bytes) {
        auto& connection = *static_cast<Connection*>(context);
        ++connection.sends;
        const std::size_t taken = std::min(bytes.size(), connection.takes);
        connection.got.append(bytes.substr(0, taken));
        return SendResult{SendStatus::Sent, taken};
    };
    const std::size_t takes[] = {1, 7, SEND_SIZE / 2, SEND_SIZE - 1, SEND_SIZE, 1u << 20};
    for (std::size_t take : takes) {
        SCOPED_TRACE("each send takes " + std::to_string(take));
        HeldOutput held;
        Client client(held);
        std::string queued;
        for (const std::string& piece : {std::string("$Lock x|"), std::string(3000, 'a'), std::string(3, 'b'),
                                         std::string(SEND_SIZE + 5, 'c'), std::string("|end|")}) {
            QueueShared(client.outbox.queue, MakeSharedBlock(held, piece));
            queued += piece;
        }
        Connection connection{take, {}, 0};
        std::vector<char> gathered(SEND_SIZE);
        for (std::size_t round = 0; round <= queued.size() && client.outbox.queue.bytes > 0; ++round) {
            const int before = connection.sends;
            WriteToClient(client, gathered, SHARE_OF_A_ROUND, ConnectionSender{send, &connection});
            if (take < SEND_SIZE) {
                ASSERT_EQ(connection.sends, before + 1) << "a short send ends the client's turn";
            }
        }
        EXPECT_TRUE(connection.got == queued) << connection.got.size() << " of " << queued.size() << " bytes";
        EXPECT_EQ(client.outbox.bytesWritten, queued.size());
        EXPECT_TRUE(client.closing.reason.empty());
    }
}

// A slow client that reads (its connection takes a little each round)
// makes progress and stays, refused or behind; one whose connection takes
// nothing goes after a lag period. The counting is the writes' own.
TEST(PreviewHubPressure, SentBytesCountSoASlowClientThatReadsStays)
{
    struct Case {
        const char* what;
        bool behind;        // else refused for the bound
        std::size_t takes;  // a round
    };
    const Case cases[] = {
        {"refused, reads slowly", false, 100},
        {"refused, reads nothing", false, 0},
        {"behind, reads slowly", true, 1000},
        {"behind, reads nothing", true, 0},
    };
    const auto send = [](void* context, ConnectionHandle, std::string_view bytes) {
        const std::size_t takes = *static_cast<std::size_t*>(context);
        if (takes == 0)
            return SendResult{SendStatus::WouldBlock, 0};
        return SendResult{SendStatus::Sent, std::min(bytes.size(), takes)};
    };
    for (const Case& c : cases) {
        HubState hub;
        hub.options.maxQueuedTotal = 1u << 20;
        hub.options.maxQueue = c.behind ? 65536 : 8u << 20;
        hub.options.maxLagSeconds = 2;
        Session s(hub);
        Client& client = LoggedIn(s, 1, "slow");
        if (c.behind) {
            ASSERT_EQ(QueueToClient(hub, client, std::string(100000, 'a'), s.now), QueueResult::Queued) << c.what;
        } else {
            // Refused for the bound another fills (and is dropped for).
            Client& deaf = LoggedIn(s, 2, "deaf");
            ASSERT_EQ(QueueToClient(hub, deaf, std::string(850000, 'd'), s.now), QueueResult::Queued) << c.what;
            ASSERT_EQ(QueueToClient(hub, client, std::string(50000, 'a'), s.now), QueueResult::Queued) << c.what;
            ASSERT_EQ(QueueToClient(hub, client, std::string(200000, 'b'), s.now), QueueResult::OverTotal) << c.what;
        }
        std::size_t takes = c.takes;
        std::vector<char> gathered(SEND_SIZE);
        for (int round = 0; round < 20 && Connected(hub, &client); ++round) {
            WriteToClient(client, gathered, SHARE_OF_A_ROUND, ConnectionSender{send, &takes});
            s.now += 500;
            EndRound(hub, s.now, s.closed);
        }
        EXPECT_EQ(Connected(hub, &client), c.takes > 0) << c.what;
    }
}

// While a client stays refused, refusals are logged and told once; once it
// has taken what waited, the next refusal is logged and told again.
TEST(PreviewHubPressure, ARefusalIsLoggedAndToldOnceWhileTheClientStaysRefused)
{
    HubState hub;
    hub.options.maxQueuedTotal = 1u << 20;
    Session s(hub);
    Client& deaf = LoggedIn(s, 1, "deaf");
    Client& client = LoggedIn(s, 2, "refused");
    ASSERT_EQ(QueueToClient(hub, deaf, std::string(800000, 'd'), s.now), QueueResult::Queued);
    ASSERT_EQ(QueueToClient(hub, client, std::string(100000, 'a'), s.now), QueueResult::Queued);
    for (int refusal = 0; refusal < 3; ++refusal)
        ASSERT_EQ(QueueToClient(hub, client, std::string(200000, 'b'), s.now, "a reply"), QueueResult::OverTotal);
    const auto told = [](const std::string& bytes) {
        int lines = 0;
        for (std::size_t at = bytes.find("<Bot> Not delivered"); at != std::string::npos;
             at = bytes.find("<Bot> Not delivered", at + 1))
            ++lines;
        return lines;
    };
    EXPECT_EQ(told(Take(client)), 1);
    EXPECT_EQ(s.Logged("not delivered to client 2"), 1);
    EndRound(hub, s.now, s.closed);  // it took all: no longer refused
    ASSERT_EQ(QueueToClient(hub, client, std::string(100000, 'a'), s.now), QueueResult::Queued);
    ASSERT_EQ(QueueToClient(hub, client, std::string(200000, 'b'), s.now, "a reply"), QueueResult::OverTotal);
    EXPECT_EQ(told(Take(client)), 1);
    EXPECT_EQ(s.Logged("not delivered to client 2"), 2);
}

}  // namespace

namespace {

// Where eviction stops: once what was refused (the largest of the period)
// fits below seven eighths of the bound, counting what each drop frees (a
// block shared by several only with its last holder), and never dropping
// one that takes what it holds.
TEST(PreviewHubPressure, EvictionStopsWhereTheLargestRefusalFitsBelowSevenEighths)
{
    struct Holder {
        const char* nick;
        std::size_t bytes;
        bool shared;        // one block, queued for every holder marked so
        std::size_t takes;  // after the refusals
    };
    struct Case {
        const char* what;
        std::vector<Holder> holders;
        std::vector<std::size_t> refusals;  // each for the asker, in order
        std::vector<const char*> dropped;
    };
    const Case cases[] = {
        {"room is made below seven eighths, not below the whole bound",
         {{"a", 400000, false, 0}, {"b", 300000, false, 0}, {"c", 200000, false, 0}},
         {100000},
         {"a"}},
        // Its block is held until it has taken all of it: the others go.
        {"one that takes what it holds stays, the next largest go",
         {{"a", 500000, false, 260000}, {"b", 200000, false, 0}, {"c", 150000, false, 0}},
         {400000},
         {"b", "c"}},
        {"a shared block is freed with its last holder alone",
         {{"a", 200000, false, 0}, {"b", 180000, false, 0}, {"s1", 300000, true, 0}, {"s2", 300000, true, 0}},
         {700000},
         {"a", "b", "s1", "s2"}},
        {"the largest refusal of the period counts, not the latest",
         {{"a", 400000, false, 0}, {"b", 300000, false, 0}, {"c", 200000, false, 0}},
         {700000, 100000},
         {"a", "b"}},
    };
    for (const Case& c : cases) {
        HubState hub;
        hub.options.maxQueuedTotal = 1u << 20;
        hub.options.maxLagSeconds = 2;
        Session s(hub);
        Client& asker = LoggedIn(s, 1, "asker");
        std::vector<Client*> holders;
        for (const Holder& holder : c.holders)
            holders.push_back(&LoggedIn(s, holders.size() + 2, holder.nick));
        for (const auto& client : hub.clients)
            Take(*client);
        {
            SharedBlock block;
            for (std::size_t i = 0; i < c.holders.size(); ++i) {
                const Holder& holder = c.holders[i];
                if (holder.shared && !block)
                    block = MakeSharedBlock(hub.delivery.heldOutput, std::string(holder.bytes, 's'));
                const QueueResult queued = holder.shared
                                               ? QueueBlockToClient(hub, *holders[i], block, s.now)
                                               : QueueToClient(hub, *holders[i], std::string(holder.bytes, 'h'), s.now);
                ASSERT_EQ(queued, QueueResult::Queued) << c.what << ": " << holder.nick;
            }
        }
        for (std::size_t refused : c.refusals) {
            ASSERT_EQ(QueueToClient(hub, asker, std::string(refused, 'r'), s.now, "a reply"), QueueResult::OverTotal)
                << c.what << ": " << refused;
            Take(asker);
        }
        for (std::size_t i = 0; i < c.holders.size(); ++i)
            TakeSome(*holders[i], c.holders[i].takes);
        PassSeconds(s, 3);
        std::vector<std::string> dropped;
        for (std::size_t i = 0; i < c.holders.size(); ++i)
            if (!Connected(hub, holders[i]))
                dropped.push_back(c.holders[i].nick);
        EXPECT_EQ(dropped, std::vector<std::string>(c.dropped.begin(), c.dropped.end())) << c.what;
        EXPECT_TRUE(Connected(hub, &asker)) << c.what;
    }
}

}  // namespace
