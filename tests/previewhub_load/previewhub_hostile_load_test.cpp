// The preview hub against clients that do not read: many that never
// read while one floods main chat, and a reading client handed bursts the
// hub makes itself (the menu entries at login, the help list, a long
// reply), each over the bound for one client. Quick sizes in CI; the long
// run has the sizes of a busy hub (RELIABILITY_SIZE=long).
#include "hub_process.h"
#include "load_hub.h"
#include "raw_client.h"
#include "reliability_run.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

struct FloodSize {
    int deafClients;
    unsigned long long floodBytes;
    std::size_t queuedTotalBound;  // as the options set it
    std::vector<std::string> hubOptions;
};

// Quick: small bounds, so that both ways of dropping happen in seconds.
// Long: the hub's own bounds (8 MiB a client, 256 MiB in all, 30 s). The
// flooder's lines go at the chat pace once its first 4 MiB are relayed
// (128 KiB a second), and some more MiB wait in the kernel's buffers: the
// flood lasts a lag period and more after those, so that the clients that
// do not read are dropped while it lasts.
FloodSize SizeOfFlood()
{
    if (LongRun())
        return {250, 16ull << 20, 256u << 20, {}};
    return {60, 12ull << 20, 32u << 20, {"--max-queue", "1048576", "--max-queued-total", "33554432", "--max-lag", "2"}};
}

// Logs in a client whose kernel holds 4 KiB of what it is sent.
bool LogInDeaf(RawClient& client, uint16_t port, const std::string& nick)
{
    return Connect(client, port, 4096) && SendKeyAndNick(client, nick) && CompleteLogin(client, nick);
}

// Reads and forgets everything until the hub closes or stop is set.
void Drain(SOCKET socket, const std::atomic<bool>& stop)
{
    char buffer[65536];
    while (!stop) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket, &readable);
        timeval wait{0, 100 * 1000};
        if (select(0, &readable, nullptr, nullptr, &wait) > 0 && recv(socket, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

// Main-chat lines of two sizes, one copied into each queue and one shared.
unsigned long long Flood(RawClient& flooder, unsigned long long total)
{
    unsigned long long sent = 0;
    for (int line = 0; sent < total; ++line) {
        const std::string text = "<flood> " + std::string(line % 2 == 0 ? 1000 : 6000, 'f') + "|";
        if (!SendBytes(flooder, text))
            break;
        sent += text.size();
    }
    return sent;
}

// Logs in, asks for !ping and quits: the hub still answers.
bool Probe(uint16_t port, int number)
{
    RawClient probe;
    const std::string nick = "probe" + std::to_string(number);
    return LogIn(probe, port, nick) && SendBytes(probe, "<" + nick + "> !ping|") &&
           ReceiveUntil(probe, "<Bot> pong|", 15000) && SendBytes(probe, "$Quit " + nick + "|");
}

std::size_t Occurrences(const std::string& text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST(PreviewHubHostileLoad, ClientsThatDoNotReadAndAFlooderLeaveTheHubAnsweringWithinItsBound)
{
    const FloodSize size = SizeOfFlood();
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(WriteTriggerFolder({{"ping", "", "pong"}}));
    HubProcess hub;
    ASSERT_TRUE(StartHub(hub, HubArguments(size.hubOptions), scratch.Path()));
    const uint16_t port = WaitForListeningPort(hub, 60000);
    ASSERT_NE(port, 0) << LogTail(hub);
    const HubStats start = AskHubStats(hub);
    ASSERT_TRUE(start.valid) << LogTail(hub);

    std::vector<std::unique_ptr<RawClient>> deaf;
    for (int i = 0; i < size.deafClients; ++i) {
        deaf.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(LogInDeaf(*deaf.back(), port, "deaf" + std::to_string(i))) << "client " << i;
    }
    RawClient flooder;
    ASSERT_TRUE(LogIn(flooder, port, "flood"));

    std::atomic<bool> stop{false};
    std::atomic<bool> flooding{true};
    unsigned long long flooded = 0;
    std::thread drain(Drain, flooder.socket, std::cref(stop));
    std::thread flood([&] {
        flooded = Flood(flooder, size.floodBytes);
        flooding = false;
    });
    HubStats peak = start;
    int probes = 0;
    int answered = 0;
    while (flooding) {
        const HubStats now = AskHubStats(hub);
        if (now.valid && now.bytes > peak.bytes)
            peak = now;
        answered += Probe(port, ++probes);
    }
    flood.join();
    stop = true;
    drain.join();

    ASSERT_EQ(WaitForSingleObject(hub.process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << LogTail(hub);
    EXPECT_EQ(answered, probes) << "probes answered during the flood";
    EXPECT_TRUE(Probe(port, ++probes)) << "after the flood\n" << LogTail(hub);
    EXPECT_GE(flooded, size.floodBytes) << "the flooder was cut off\n" << LogTail(hub);
    const std::size_t bound = size.queuedTotalBound;
    EXPECT_LE(peak.bytes, start.bytes + bound + bound / 4) << "the hub's heap at its peak";

    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
    const std::string log = HubLogText(hub);
    EXPECT_NE(log.find(NOTHING_REGISTERED), std::string::npos) << LogTail(hub);
    // Each drop line says why; "not delivered" lines say the total bound too.
    std::size_t dropped = 0, byTotal = 0, byLag = 0;
    for (std::size_t at = log.find("dropping client "); at != std::string::npos;
         at = log.find("dropping client ", at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        ++dropped;
        byTotal += Occurrences(line, "over the hub's bound of");
        byLag += Occurrences(line, "it took nothing in ") + Occurrences(line, "but fell further behind");
    }
    EXPECT_EQ(dropped, static_cast<std::size_t>(size.deafClients)) << "every deaf client, and no other\n"
                                                                   << LogTail(hub);
    EXPECT_EQ(dropped, byTotal + byLag) << "each drop says why\n" << LogTail(hub);
    EXPECT_EQ(log.find("(flood, "), std::string::npos) << "the flooder reads: it stays";
    EXPECT_EQ(log.find("(probe"), std::string::npos) << "a probe was dropped";
    std::printf(
        "[ PreviewHubHostileLoad ] %d clients that do not read, %llu bytes flooded; hub heap in use: start %lu, "
        "peak %lu bytes (queue bound %lu); %zu dropped (%zu by the total bound, %zu by lag); %d of %d "
        "probes answered during the flood\n",
        size.deafClients, flooded, start.bytes, peak.bytes, static_cast<unsigned long>(bound), dropped, byTotal, byLag,
        answered, probes - 1);
    std::fflush(stdout);
}

struct BurstSize {
    std::size_t titledTriggers;
    std::size_t longBody;
    std::vector<std::string> hubOptions;
};

// Each burst several times the bound: long, a 100 MB reply and 12,000
// titled triggers over 1 MiB (Wine writes a folder of tens of thousands of
// files too slowly for a test); quick, smaller ones over 64 KiB.
BurstSize SizeOfBursts()
{
    if (LongRun())
        return {12000, 100u << 20, {"--max-queue", "1048576"}};
    return {3000, 8u << 20, {"--max-queue", "65536", "--max-lag", "2"}};
}

TEST(PreviewHubHostileLoad, BurstsTheHubMakesOverTheBoundReachAClientThatReads)
{
    const BurstSize size = SizeOfBursts();
    std::vector<LoadTrigger> triggers;
    for (std::size_t i = 0; i < size.titledTriggers; ++i)
        triggers.push_back({Concat({"t", std::to_string(i)}),
                            Concat({"Entry ", std::to_string(i), " ", std::string(230, 'm')}),
                            Concat({"reply ", std::to_string(i)})});
    triggers.push_back({"long", "", std::string(size.longBody, 'L')});
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(WriteTriggerFolder(triggers, std::string(200, 'd')));
    HubProcess hub;
    ASSERT_TRUE(StartHub(hub, HubArguments(size.hubOptions), scratch.Path()));
    const uint16_t port = WaitForListeningPort(hub, 600000);
    ASSERT_NE(port, 0) << LogTail(hub);

    RawClient client;
    ASSERT_TRUE(Connect(client, port) && SendKeyAndNick(client, "reader"));
    ASSERT_TRUE(SendBytes(client, "$Version 1,0091|$GetNickList|" + MyInfoOf("reader")));
    // The menu entries come between $MyINFO and its echo.
    ASSERT_TRUE(ReceiveSlowlyUntil(client, MyInfoOf("reader"), 120000, 65536, 0)) << client.received.size() << " bytes";
    const std::size_t menuBytes = client.received.size();
    EXPECT_EQ(Occurrences(client.received, "$UserCommand 1 1 Entry "), size.titledTriggers);

    struct Burst {
        const char* what;
        std::string ask;
        std::string start;   // of the reply; the reply ends at its only "|"
        std::string logged;  // the hub's line, which has the reply's size
    };
    const Burst bursts[] = {
        {"!help in main chat", "<reader> !help|", "<Bot> Commands:", "reader ran !help in main chat: "},
        {"!help privately", "$To: Bot From: reader $<reader> !help|",
         "$To: reader From: Bot $<Bot> Commands:", "reader ran !help in a private message: "},
        {"the long reply in main chat", "<reader> !long|", "<Bot> LLLL", "reader ran !long in main chat: "},
        {"the long reply privately", "$To: Bot From: reader $<reader> !long|", "$To: reader From: Bot $<Bot> LLLL",
         "reader ran !long in a private message: "},
    };
    std::vector<std::pair<std::string, std::size_t>> sizes;
    for (const Burst& burst : bursts) {
        const std::size_t seen = client.received.size();
        const std::size_t logged = HubLogText(hub).size();
        ASSERT_TRUE(SendBytes(client, burst.ask)) << burst.what;
        ASSERT_TRUE(WaitForLog(hub, burst.logged, 120000, logged)) << burst.what << "\n" << LogTail(hub);
        const std::string log = HubLogText(hub);
        const std::size_t line = log.find(burst.logged, logged);
        const std::size_t reply = std::stoul(log.substr(log.find("reply ", line) + 6));
        // Everything up to the reply's "|" has come: nothing was cut off.
        ASSERT_TRUE(ReceiveSlowlyUntil(client, "|", 300000, 65536, 0, seen + reply - 1))
            << burst.what << ": " << client.received.size() - seen << " of " << reply << " bytes";
        EXPECT_EQ(client.received.compare(seen, burst.start.size(), burst.start), 0) << burst.what;
        EXPECT_EQ(client.received.find('|', seen), seen + reply - 1) << burst.what;
        sizes.emplace_back(burst.what, reply);
        client.received.erase(seen);
    }
    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
    const std::string log = HubLogText(hub);
    EXPECT_EQ(log.find("dropping client"), std::string::npos) << LogTail(hub);
    EXPECT_NE(log.find(NOTHING_REGISTERED), std::string::npos) << LogTail(hub);
    std::printf("[ PreviewHubHostileLoad ] bursts to one reading client: %zu menu entries at login, %zu bytes with the "
                "login",
                size.titledTriggers, menuBytes);
    for (const auto& [what, bytes] : sizes)
        std::printf("; %s %zu bytes", what.c_str(), bytes);
    std::printf("\n");
    std::fflush(stdout);
}

}  // namespace
