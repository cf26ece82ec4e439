// The connection loop's round as plain code (ServeRound), over a network
// the test holds: which newcomers it takes, which clients it writes.
#include "hub_round.h"
#include "lock_key.h"
#include "nmdc_session.h"
#include "queue_bounds.h"
#include "serve_round.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Drives ServeRound against a network held in memory, so that who is taken, what is read and who
// is written can be checked without sockets. A test fills knocking or input, runs a round at a
// time it chooses, then looks at turnedAway, written and the hub's own clients. The callbacks
// reach the network through the context pointer that Connections stores, so it must outlive the
// rounds that use it. Logins skip the network and go straight in through TakeInput.
struct TestNetwork {
    std::vector<std::string> knocking;  // addresses of newcomers, first first
    // Goes up by one for each newcomer handed over, even one then turned away, so no handle comes
    // twice: the first two are 100 and 101.
    ConnectionHandle next = 100;
    std::map<ConnectionHandle, std::string> turnedAway;  // with their last words
    std::map<ConnectionHandle, std::string> input;       // waiting to be read
    std::vector<ConnectionHandle> written;               // in the order sent to
};

TestNetwork& NetworkOf(void* context)
{
    return *static_cast<TestNetwork*>(context);
}

bool AnyKnocking(void* context)
{
    return !NetworkOf(context).knocking.empty();
}

AcceptStatus TakeKnocking(void* context, ConnectionHandle& connection, std::string& address)
{
    TestNetwork& network = NetworkOf(context);
    if (network.knocking.empty())
        return AcceptStatus::None;
    // The address is copied out before the erase, which destroys the front element.
    address = network.knocking.front();
    network.knocking.erase(network.knocking.begin());
    connection = network.next++;
    return AcceptStatus::Taken;
}

// The last words are copied into a string, since the view need not stay valid after the call. The
// test reads them once the round is over.
void TurnAway(void* context, ConnectionHandle connection, std::string_view lastWords)
{
    NetworkOf(context).turnedAway[connection] = std::string(lastWords);
}

// Tests for the key, not for bytes, so ReadInput must remove an entry it has emptied or the
// connection would go on looking readable.
bool HasInput(void* context, ConnectionHandle connection)
{
    return NetworkOf(context).input.count(connection) > 0;
}

// No socket here is ever full, so a client left unwritten was left by the round's own choice and
// not by the network.
bool AlwaysWritable(void*, ConnectionHandle)
{
    return true;
}

// Hands over at most room bytes and keeps the rest for the next read, as a socket does: 40000
// bytes read with room for 16384 come as 16384, 16384 and 7232. The read after that finds no entry
// and reports WouldBlock.
ReadResult ReadInput(void* context, ConnectionHandle connection, char* buffer, std::size_t room)
{
    TestNetwork& network = NetworkOf(context);
    auto found = network.input.find(connection);
    if (found == network.input.end())
        return {ReadStatus::WouldBlock, 0};
    const std::size_t bytes = found->second.copy(buffer, room);
    found->second.erase(0, bytes);
    if (found->second.empty())
        network.input.erase(found);
    return {ReadStatus::Got, bytes};
}

// Takes all it is given and notes the handle once for each send, so written counts sends: a client
// sent to twice is in it twice.
SendResult SendAll(void* context, ConnectionHandle connection, std::string_view bytes)
{
    NetworkOf(context).written.push_back(connection);
    return {SendStatus::Sent, bytes.size()};
}

RoundConnections Connections(TestNetwork& network)
{
    // The callbacks are matched to the members by position, so their order here must follow the
    // declaration of RoundConnections.
    return {&network, AnyKnocking, TakeKnocking, TurnAway, HasInput, AlwaysWritable, ReadInput, SendAll};
}

std::string MyInfo(const std::string& nick)
{
    // The \x01 escape ends at the $ because that is no hex digit; a digit or a letter from a to f
    // straight after it would be read as part of the escape.
    return "$MyINFO $ALL " + nick + " test$ $LAN(T3)\x01$$0$|";
}

// Connections are counted by whole address: 10.0.0.1 is not 10.0.0.10.
// The hub full comes before the address's count.
TEST(PreviewHubRound, ANewcomerIsTurnedAwayOnlyWhenTheHubIsFullOrItsWholeAddressHoldsTheMost)
{
    struct Case {
        const char* what;
        std::vector<std::string> holding;  // hosts of the clients connected already
        unsigned long maxClients;
        unsigned long maxPerAddress;
        std::string newcomer;
        const char* refusal;  // in what it is told; null: taken
    };
    const Case cases[] = {
        {"room, and its address holds fewer", {"10.0.0.1", "10.0.0.2"}, 10, 2, "10.0.0.1", nullptr},
        {"its address holds the most", {"10.0.0.1", "10.0.0.1"}, 10, 2, "10.0.0.1", "2 connections at most"},
        {"addresses that begin like its own hold the most",
         {"10.0.0.10", "10.0.0.10", "10.0.0.11", "10.0.0.11", "10.0.0.19", "10.0.0.19"},
         10,
         2,
         "10.0.0.1",
         nullptr},
        {"the hub is full", {"10.0.0.2", "10.0.0.3"}, 2, 2, "10.0.0.1", "$HubIsFull|"},
        {"full, and its address holds the most", {"10.0.0.1", "10.0.0.1"}, 2, 2, "10.0.0.1", "$HubIsFull|"},
    };
    for (const Case& c : cases) {
        HubState hub;
        hub.options.maxClients = c.maxClients;
        hub.options.maxPerAddress = c.maxPerAddress;
        TestNetwork network;
        // The port comes from the list's size before the push, giving 1000, 1001 and so on:
        // clients of one host still have different full addresses.
        for (const std::string& host : c.holding)
            network.knocking.push_back(host + ":" + std::to_string(network.knocking.size() + 1000));
        const RoundConnections connections = Connections(network);
        std::vector<char> gathered(SEND_SIZE);
        ServeRound(hub, connections, 1, gathered);
        // The holders must all get in during the first round, even where they fill the hub or
        // their address exactly, or the second round would not test the newcomer.
        ASSERT_EQ(hub.clients.size(), c.holding.size()) << c.what;
        ASSERT_TRUE(network.turnedAway.empty()) << c.what;
        network.knocking.push_back(c.newcomer + ":2000");
        ServeRound(hub, connections, 2, gathered);
        if (c.refusal == nullptr) {
            EXPECT_EQ(hub.clients.size(), c.holding.size() + 1) << c.what;
            EXPECT_TRUE(network.turnedAway.empty()) << c.what;
        } else {
            EXPECT_EQ(hub.clients.size(), c.holding.size()) << c.what;
            ASSERT_EQ(network.turnedAway.size(), 1u) << c.what;
            // Looks for a part of the last words, so a case may name just the telling piece of a
            // longer message.
            EXPECT_NE(network.turnedAway.begin()->second.find(c.refusal), std::string::npos)
                << c.what << ": told " << network.turnedAway.begin()->second;
        }
        std::vector<ConnectionHandle> closed;
        CloseEveryClient(hub, closed);
    }
}

// A round writes every client when nobody waited to be read; while one
// does, it writes those it answered and WRITES_PER_ROUND of the others.
TEST(PreviewHubRound, WithNobodyToReadARoundWritesEveryClient)
{
    struct Case {
        const char* what;
        bool oneSends;
        std::size_t written;
    };
    // More clients than one round writes while somebody is read, so the two cases must give
    // different counts.
    const std::size_t clients = WRITES_PER_ROUND + 44;
    const Case cases[] = {
        {"nobody sends", false, clients},
        {"one sends a chat line", true, WRITES_PER_ROUND + 1},
    };
    for (const Case& c : cases) {
        HubState hub;
        hub.options.maxClients = clients;
        hub.options.maxPerAddress = clients;
        // Handles start at 1 here because AddClient is called directly; client c1 is therefore
        // connection 1, the key used for its input below.
        for (ConnectionHandle connection = 1; connection <= clients; ++connection) {
            Client& client = AddClient(hub, connection, "10.0.0.1:" + std::to_string(connection), 1);
            std::string nick = "c";
            nick += std::to_string(connection);
            std::string login = "$Key " + KeyFromLock(client.lock);
            login += "|$ValidateNick " + nick + "|";
            login += MyInfo(nick);
            TakeInput(hub, client, login, 1);
        }
        // The logins' round: every client answered, and written.
        TestNetwork network;
        std::vector<char> gathered(SEND_SIZE);
        ServeRound(hub, Connections(network), 1, gathered);
        std::vector<ConnectionHandle> closed;
        EndRound(hub, 1, closed);
        ASSERT_EQ(network.written.size(), clients) << c.what;
        // Drops the sends of the logins' round, so that the next count is of the second round
        // alone.
        network.written.clear();
        // Gives every client something to send, so one missing from written was passed over and
        // not merely idle.
        QueueToAll(hub, "<Bot> news|", LoginStage::Validated, 2);
        if (c.oneSends)
            network.input[1] = "<c1> hello|";
        ServeRound(hub, Connections(network), 2, gathered);
        EXPECT_EQ(network.written.size(), c.written) << c.what;
        CloseEveryClient(hub, closed);
    }
}

// A burst waiting on a socket is read and relayed in one round: reads
// follow one another while the socket has more, and plain chat lines,
// relayed together, do not count in the round's messages.
TEST(PreviewHubRound, ABurstOfChatLinesIsReadAndRelayedInOneRound)
{
    struct Case {
        const char* what;
        int lines;
        bool oneRound;
    };
    const Case cases[] = {
        {"more lines than a round's messages", ROUND_MESSAGES + 500, true},
        // About 340 KB: more than the 16 reads of 16 KiB a round has.
        {"more bytes than a round's reads", 6000, false},
    };
    for (const Case& c : cases) {
        HubState hub;
        TestNetwork network;
        for (const char* nick : {"chatter", "reader"}) {
            network.knocking.push_back(std::string("10.0.0.1:") + nick);
            std::vector<char> gathered(SEND_SIZE);
            ServeRound(hub, Connections(network), 1, gathered);
            // One newcomer knocks in each pass, so the client just taken is the last in the list.
            // The same order makes the chatter index 0 and the reader index 1 below.
            Client& client = *hub.clients.back();
            std::string login = "$Key " + KeyFromLock(client.lock);
            login += "|$ValidateNick ";
            login += nick;
            login += '|';
            login += MyInfo(nick);
            TakeInput(hub, client, login, 1);
        }
        Client& chatter = *hub.clients[0];
        Client& reader = *hub.clients[1];
        std::vector<ConnectionHandle> closed;
        EndRound(hub, 1, closed);
        std::string burst;
        for (int i = 0; i < c.lines; ++i) {
            char line[64];
            // The number is padded to six digits so that every line has the same length, short
            // enough for the buffer: a line cut off would lose the | that ends it.
            std::snprintf(line, sizeof line, "<chatter> line %06d of the burst .....................|", i);
            burst += line;
        }
        // Keyed by the handle TakeKnocking gave the chatter, since these clients came in through
        // the network.
        network.input[chatter.connection] = burst;
        const std::size_t before = reader.outbox.queue.bytes;
        std::vector<char> gathered(SEND_SIZE);
        network.written.clear();
        ServeRound(hub, Connections(network), 2, gathered);
        // Written and queued bytes are added because the round may send the reader just part of
        // what it relayed to it; what was queued before the burst is taken off.
        const std::size_t relayed = reader.outbox.bytesWritten + reader.outbox.queue.bytes - before;
        // The second case has to fall short: 16 reads of 16384 bytes take 262144 at most, which
        // leaves over 70000 of its roughly 340000 bytes unread.
        if (c.oneRound)
            EXPECT_GE(relayed, burst.size()) << c.what << ": relayed " << relayed << " of " << burst.size();
        else
            EXPECT_LT(relayed, burst.size()) << c.what << ": the rest in the next round";
        EndRound(hub, 2, closed);
        CloseEveryClient(hub, closed);
    }
}

}  // namespace
