// What keeps a few hostile clients from stopping the hub: logins that
// never finish, a full hub, clients that do not read, a reply the hub has
// no memory for, and client bytes that would forge the console log.
#include "hub_fixture.h"
#include "lock_key.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace {

class PreviewHubBounds : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    void SetUp() override { ASSERT_TRUE(scratch.Created()); }
};

TEST_F(PreviewHubBounds, UnfinishedLoginsAreClosedInTimeAndAFullHubSaysSo)
{
    HubProcess hub;
    const uint16_t port = StartTestHub(hub, scratch, {"--login-timeout", "2", "--max-clients", "4"});
    ASSERT_NE(port, 0) << HubLogText(hub);
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));

    struct Stall {
        const char* what;
        std::function<bool(RawClient&)> reach;
    };
    const Stall stalls[] = {
        {"sends nothing", [&](RawClient& c) { return Connect(c, port) && !ReceivedLock(c, 5000).empty(); }},
        {"stops after $Key",
         [&](RawClient& c) {
             return Connect(c, port) && SendBytes(c, "$Key " + KeyFromLock(ReceivedLock(c, 5000)) + "|");
         }},
        {"stops after $Hello", [&](RawClient& c) { return Connect(c, port) && SendKeyAndNick(c, "carol"); }},
    };
    std::vector<std::unique_ptr<RawClient>> stalled;
    for (const Stall& stall : stalls) {
        stalled.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(stall.reach(*stalled.back())) << stall.what;
    }

    // Four connections are the most: the fifth is told so and let go.
    RawClient late;
    ASSERT_TRUE(Connect(late, port));
    EXPECT_TRUE(WaitUntilClosed(late, 5000)) << late.received;
    EXPECT_EQ(late.received, "<Bot> This hub is full: 4 clients are the most it serves. Try again later.|$HubIsFull|");

    for (std::size_t i = 0; i < stalled.size(); ++i) {
        EXPECT_TRUE(WaitUntilClosed(*stalled[i], 10000)) << stalls[i].what;
        EXPECT_NE(stalled[i]->received.find("<Bot> No login within 2 seconds: disconnected.|"), std::string::npos)
            << stalls[i].what << ": " << stalled[i]->received;
    }
    // The one that logged in stays past the time-out, and the slots are free again.
    ASSERT_TRUE(SendBytes(alice, "<alice> !ping|"));
    EXPECT_TRUE(ReceiveUntil(alice, "<Bot> pong", 5000)) << alice.received;
    RawClient again;
    EXPECT_TRUE(LogIn(again, port, "carol")) << again.received;
    const std::string log = HubLogText(hub);
    EXPECT_NE(log.find("the hub is full (4 clients are the most it serves)"), std::string::npos) << log;
    for (int id = 2; id <= 4; ++id)
        EXPECT_NE(log.find("closing connection " + std::to_string(id) + " (127.0.0.1:"), std::string::npos) << log;
    EXPECT_EQ(log.find("logout: alice"), std::string::npos) << log;
    ExpectStopsLeavingNothingRegistered(hub);
}

// One address holds --max-per-address connections at most: the next from
// it is told so and let go, another address still gets in, and a slot
// given back is taken again.
TEST_F(PreviewHubBounds, OneAddressHoldsNoMoreConnectionsThanItsLimit)
{
    HubProcess hub;
    const uint16_t port = StartTestHub(hub, scratch, {"--max-per-address", "2"});
    ASSERT_NE(port, 0) << HubLogText(hub);
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    auto waiting = std::make_unique<RawClient>();
    ASSERT_TRUE(Connect(*waiting, port) && !ReceivedLock(*waiting, 5000).empty());

    RawClient third;
    ASSERT_TRUE(Connect(third, port));
    EXPECT_TRUE(WaitUntilClosed(third, 5000)) << third.received;
    EXPECT_EQ(third.received, "<Bot> This hub takes 2 connections at most from one address. Try again later.|");
    RawClient elsewhere;
    EXPECT_TRUE(Connect(elsewhere, port, 0, "127.0.0.2") && SendKeyAndNick(elsewhere, "bob") &&
                CompleteLogin(elsewhere, "bob"))
        << elsewhere.received;

    waiting.reset();
    bool taken = false;
    for (int attempt = 0; attempt < 50 && !taken; ++attempt) {
        RawClient again;
        taken = Connect(again, port) && ReceiveUntil(again, "|", 5000) && again.received.starts_with("$Lock ");
        if (!taken)
            Sleep(100);
    }
    EXPECT_TRUE(taken) << "the slot given back";
    EXPECT_NE(HubLogText(hub).find("2 connections from its address are the most the hub takes"), std::string::npos)
        << HubLogText(hub);
    ExpectStopsLeavingNothingRegistered(hub);
}

// Connections made and dropped as fast as a few threads can, for as long
// as it takes: the hub must go on serving the client logged in meanwhile,
// with room for the newcomers and when it turns each of them away.
TEST_F(PreviewHubBounds, AFloodOfConnectionsDoesNotStopTheHubServingOthers)
{
    struct Case {
        const char* what;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"a hub with room", {}},
        {"a full hub", {"--max-clients", "1"}},
    };
    for (const Case& c : cases) {
        HubProcess hub;
        const uint16_t port = StartTestHub(hub, scratch, c.options);
        ASSERT_NE(port, 0) << c.what << ":\n" << HubLogText(hub);
        RawClient alice;
        ASSERT_TRUE(LogIn(alice, port, "alice")) << c.what;

        std::atomic<bool> flooding{true};
        std::vector<std::thread> flooders;
        for (int i = 0; i < 4; ++i)
            flooders.emplace_back([&] {
                // Longer than the wait for the answer below.
                const DWORD start = GetTickCount();
                while (flooding && GetTickCount() - start < 15000) {
                    RawClient newcomer;
                    Connect(newcomer, port);
                }
            });
        // Well into the flood, while it goes on.
        Sleep(1000);
        const std::size_t seen = alice.received.size();
        const bool answered = SendBytes(alice, "<alice> !ping|") && ReceiveUntil(alice, "<Bot> pong", 5000, seen);
        flooding = false;
        for (std::thread& flooder : flooders)
            flooder.join();
        EXPECT_TRUE(answered) << c.what << ": " << alice.received.substr(seen);
        ExpectStopsLeavingNothingRegistered(hub);
    }
}

// A reply of 8 MiB over a bound of 64 KiB a client: a burst the hub made,
// to be delivered to any client that takes it, however slowly.
TEST_F(PreviewHubBounds, ABurstOverTheBoundReachesAClientThatReadsAndOnlyOneThatTakesNothingIsDropped)
{
    HubProcess hub;
    const uint16_t port = StartTestHub(hub, scratch, {"--max-queue", "65536", "--max-lag", "1"});
    ASSERT_NE(port, 0) << HubLogText(hub);
    struct Reader {
        const char* nick;
        const char* command;
        int bytesPerRead;  // 0: reads nothing
        unsigned pauseMs;
        const char* reply;
    };
    const std::string huge = std::string(8u << 20, 'h');
    const Reader readers[] = {
        {"fast", "<fast> !huge|", 65536, 0, "<Bot> "},
        {"slow", "$To: Bot From: slow $<slow> !huge|", 16384, 5, "$To: slow From: Bot $<Bot> "},
        {"deaf", "<deaf> !huge|", 0, 0, ""},
    };
    for (const Reader& reader : readers) {
        RawClient client;
        ASSERT_TRUE(Connect(client, port, 8192) && SendKeyAndNick(client, reader.nick) &&
                    CompleteLogin(client, reader.nick))
            << reader.nick;
        const std::size_t seen = client.received.size();
        ASSERT_TRUE(SendBytes(client, reader.command)) << reader.nick;
        if (reader.bytesPerRead > 0) {
            EXPECT_TRUE(
                ReceiveSlowlyUntil(client, reader.reply + huge + "|", 60000, reader.bytesPerRead, reader.pauseMs, seen))
                << reader.nick << ": " << client.received.size() - seen << " bytes arrived";
            EXPECT_FALSE(client.closedByHub) << reader.nick;
        } else {
            EXPECT_TRUE(WaitForLog(hub, "(deaf, 127.0.0.1:", 15000)) << HubLogText(hub);
            EXPECT_NE(HubLogText(hub).find("it took nothing in 1 s of the "), std::string::npos) << HubLogText(hub);
        }
    }
    const std::string log = HubLogText(hub);
    EXPECT_EQ(log.find("(fast, "), std::string::npos) << log;
    EXPECT_EQ(log.find("(slow, "), std::string::npos) << log;
    ExpectStopsLeavingNothingRegistered(hub);
}

// Clients that ask for 8 MiB each and read none of it, with no time limit:
// the bound on everything held refuses what would pass it, for the client
// it is for, and the hub goes on answering.
TEST_F(PreviewHubBounds, QueuesTogetherStayWithinTheTotalBound)
{
    HubProcess hub;
    const uint16_t port = StartTestHub(hub, scratch, {"--max-queued-total", "20971520", "--max-lag", "3600"});
    ASSERT_NE(port, 0) << HubLogText(hub);
    constexpr int COUNT = 4;
    std::vector<std::unique_ptr<RawClient>> deaf;
    for (int i = 0; i < COUNT; ++i) {
        const std::string nick = "deaf" + std::to_string(i);
        deaf.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(Connect(*deaf.back(), port, 8192) && SendKeyAndNick(*deaf.back(), nick) &&
                    CompleteLogin(*deaf.back(), nick));
        // Privately: each reply differs, so each is held on its own (the same
        // bytes for many are held once).
        ASSERT_TRUE(SendBytes(*deaf.back(), "$To: Bot From: " + nick + " $<" + nick + "> !huge|"));
    }
    EXPECT_TRUE(WaitForLog(hub, "over the hub's bound of 20971520", 15000)) << HubLogText(hub);
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    ASSERT_TRUE(SendBytes(alice, "<alice> !ping|"));
    EXPECT_TRUE(ReceiveUntil(alice, "<Bot> pong", 5000)) << alice.received;
    ExpectStopsLeavingNothingRegistered(hub);
}

using PreviewHubMemory = RunningHub;

TEST_F(PreviewHubMemory, AReplyTheHubHasNoMemoryForDropsItsAskerOnly)
{
    RawClient alice, bob;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    ASSERT_TRUE(LogIn(bob, port, "bob"));
    ASSERT_TRUE(SendBytes(alice, "<alice> !starve|"));
    EXPECT_TRUE(WaitUntilClosed(alice, 15000));
    EXPECT_TRUE(WaitForLog(hub, "dropping client 1 (alice, 127.0.0.1:", 5000)) << HubLogText(hub);
    EXPECT_NE(HubLogText(hub).find("the hub ran out of memory queuing a reply of 67108871 bytes for it"),
              std::string::npos)
        << HubLogText(hub);
    EXPECT_TRUE(ReceiveUntil(bob, "$Quit alice|", 5000)) << bob.received;
    ASSERT_TRUE(SendBytes(bob, "<bob> !ping|"));
    EXPECT_TRUE(ReceiveUntil(bob, "<Bot> pong", 5000)) << bob.received;
    RawClient carol;
    EXPECT_TRUE(LogIn(carol, port, "carol")) << carol.received;
}

// A message that grows past the memory left: its sender is dropped, not
// the client with the most bytes waiting (bob, who reads none of his).
TEST_F(PreviewHubBounds, AMessageTheHubHasNoMemoryForDropsItsSenderOnly)
{
    HubProcess hub;
    const uint16_t port = StartTestHub(hub, scratch, {"--max-message", "67108864"});
    ASSERT_NE(port, 0) << HubLogText(hub);
    RawClient bob, alice, mallory;
    ASSERT_TRUE(Connect(bob, port, 8192) && SendKeyAndNick(bob, "bob") && CompleteLogin(bob, "bob"));
    ASSERT_TRUE(SendBytes(bob, "<bob> !huge|"));
    ASSERT_TRUE(WaitForLog(hub, "bob ran !huge", 5000)) << HubLogText(hub);
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    ASSERT_TRUE(LogIn(mallory, port, "mallory"));
    ASSERT_TRUE(SendBytes(alice, "<alice> !hog|"));
    ASSERT_TRUE(ReceiveUntil(alice, "<Bot> hogging|", 10000)) << alice.received;

    // More than the 16 MiB left, and no "|": the hub holds it all as it comes.
    // A hub that no longer reads must fail the test, not hang it.
    const DWORD sendTimeoutMs = 20000;
    setsockopt(mallory.socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeoutMs),
               sizeof sendTimeoutMs);
    SendBytes(mallory, "<mallory> " + std::string(40u << 20, 'm'));
    EXPECT_TRUE(WaitForLog(hub, "dropping client 3 (mallory, 127.0.0.1:", 15000)) << HubLogText(hub);

    const std::size_t seen = alice.received.size();
    ASSERT_TRUE(SendBytes(alice, "<alice> !hog|"));
    EXPECT_TRUE(ReceiveUntil(alice, "<Bot> released|", 10000, seen)) << alice.received.substr(seen);
    ASSERT_TRUE(SendBytes(alice, "<alice> !ping|"));
    EXPECT_TRUE(ReceiveUntil(alice, "<Bot> pong", 5000, seen)) << alice.received.substr(seen);
    const std::string log = HubLogText(hub);
    EXPECT_NE(log.find("(mallory, 127.0.0.1:"), std::string::npos) << log;
    EXPECT_EQ(log.find("(bob, "), std::string::npos) << log;
    EXPECT_EQ(log.find("logout: bob"), std::string::npos) << log;
    ExpectStopsLeavingNothingRegistered(hub);
}

using PreviewHubLog = RunningHub;

// Every line of the log: no byte that is a control in the code page in any,
// and none that a client wrote.
TEST_F(PreviewHubLog, ControlBytesFromClientsAreWrittenEscaped)
{
    struct Case {
        const char* what;
        std::string nick;
        const char* logged;
    };
    const Case cases[] = {
        {"CR LF and a forged line", "x\r\n12:00:00 login: admin (client 9) from 10.0.0.1:411",
         "invalid nick \"x\\x0D\\x0A12:00:00 login: admin (client 9) from 10.0.0.1:411\""},
        {"a lone LF", "y\nlogout: alice", "invalid nick \"y\\x0Alogout: alice\""},
        {"terminal escapes", "\x1b]0;owned\x07\x1b[2J", "invalid nick \"\\x1B]0;owned\\x07\\x1B[2J\""},
        // The hub runs with the ANSI code page 1252: 0x9D is one of the bytes
        // it leaves undefined, which convert to C1 controls (here OSC).
        {"NUL, DEL and a C1 control",
         std::string("a\0b\x7f\x9d"
                     "31m",
                     8),
         "invalid nick \"a\\x00b\\x7F\\x9D31m\""},
        {"the characters 1252 has among the C1 bytes, as they are", "\x80 \x9b\x96", "invalid nick \"\x80 \x9b\x96\""},
        {"TAB and backspaces", "z\t\b\b\bok", "invalid nick \"z\\x09\\x08\\x08\\x08ok\""},
    };
    for (const Case& c : cases) {
        RawClient mallory;
        ASSERT_TRUE(Connect(mallory, port)) << c.what;
        std::string lock = ReceivedLock(mallory, 5000);
        ASSERT_TRUE(SendBytes(mallory, "$Key " + KeyFromLock(lock) + "|$ValidateNick " + c.nick + "|")) << c.what;
        EXPECT_TRUE(WaitForLog(hub, c.logged, 5000)) << c.what << ":\n" << HubLogText(hub);
    }
    const std::string log = HubLogText(hub);
    std::size_t start = 0;
    for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(log.data() + start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        for (char c : line) {
            const unsigned char byte = static_cast<unsigned char>(c);
            const bool undefined = byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
            EXPECT_FALSE(byte < 0x20 || byte == 0x7F || undefined) << "byte " << int{byte} << " in: " << line;
        }
        EXPECT_FALSE(line.size() > 9 && line.substr(9).starts_with("login: admin")) << line;
        EXPECT_FALSE(line.size() > 9 && line.substr(9).starts_with("logout: alice")) << line;
    }
}

}  // namespace
