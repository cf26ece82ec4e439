// Raw clients that once took the hub's rounds from everyone else: $MyINFO
// changed in a loop, a burst of asks for a huge reply, a reply that never
// fits asked again and again, one address holding every slot. A probe from
// another address asks !rules every 0.5 s through each attack; each run
// prints the probe's slowest reply and whether a newcomer got in, and checks
// what must hold at any speed. Quick sizes in CI; RELIABILITY_SIZE=long has
// the sizes the attacks were first seen with. PREVIEWHUB_UNDER_TEST=<unix
// path> runs another PreviewHub.exe, to compare with an older build.
#include "hub_process.h"
#include "attack_figures.h"
#include "load_hub.h"
#include "raw_client.h"
#include "reliability_run.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The probe and the newcomers come from here; the attackers from 127.0.0.1.
constexpr const char* OTHER_ADDRESS = "127.0.0.2";

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool IsOtherHub()
{
    const char* other = std::getenv("PREVIEWHUB_UNDER_TEST");
    return other != nullptr && *other != '\0';
}

bool StartRunHub(HubProcess& hub, const std::vector<std::string>& options, const std::string& folder,
                 bool withoutLimitPerAddress)
{
    if (!IsOtherHub())
        return StartHub(hub, HubArguments(options), folder);
    // An older hub knows no limit per address: it takes any number from one.
    std::vector<std::string> arguments = HubArguments(options);
    for (std::size_t i = 0; withoutLimitPerAddress && i + 1 < arguments.size();)
        if (arguments[i] == "--max-per-address")
            arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                            arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        else
            ++i;
    return StartHubProgram(hub, std::getenv("PREVIEWHUB_UNDER_TEST"), arguments, folder);
}

// Whether the hub under test takes --max-per-address (an older one does not).
bool KnowsLimitPerAddress(const std::string& folder)
{
    if (!IsOtherHub())
        return true;
    HubProcess help;
    return StartHubProgram(help, std::getenv("PREVIEWHUB_UNDER_TEST"), {"--help"}, folder) &&
           WaitForHubExit(help, 30000) >= 0 && HubLogText(help).find("--max-per-address") != std::string::npos;
}

void Print(const char* run, const std::string& figures)
{
    std::printf("[ PreviewHubRoundAttack ] %s: %s\n", run, figures.c_str());
    std::fflush(stdout);
}

bool LogInFrom(RawClient& client, uint16_t port, const std::string& nick, int receiveBuffer = 0,
               const char* from = OTHER_ADDRESS)
{
    return Connect(client, port, receiveBuffer, from) && SendKeyAndNick(client, nick) && CompleteLogin(client, nick);
}

void MakeNonBlocking(RawClient& client)
{
    u_long nonBlocking = 1;
    ioctlsocket(client.socket, FIONBIO, &nonBlocking);
}

// Reads whatever waits, without waiting.
void Drain(RawClient& client)
{
    char buffer[65536];
    while (recv(client.socket, buffer, sizeof buffer, 0) > 0) {
    }
}

// A client from another address asking !rules every 0.5 s, on a thread of
// its own, noting how long each answer took (-1: none within 30 s).
struct Probe {
    RawClient client;
    std::vector<double> answers;
    std::atomic<bool> stop{false};
    std::thread thread;

    bool Start(uint16_t port)
    {
        if (!LogInFrom(client, port, "probe"))
            return false;
        thread = std::thread([this] {
            while (!stop) {
                const std::size_t seen = client.received.size();
                const Clock::time_point asked = Clock::now();
                if (!SendBytes(client, "<probe> !rules|") || !ReceiveUntil(client, "<Bot> Be kind.|", 30000, seen)) {
                    answers.push_back(-1);
                    return;
                }
                const double seconds = SecondsSince(asked);
                answers.push_back(seconds);
                client.received.clear();
                if (seconds < 0.5)
                    Sleep(static_cast<DWORD>((0.5 - seconds) * 1000));
            }
        });
        return true;
    }

    // Stops it; its answers as "n answers, median M s, slowest S s".
    std::string Finish()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        std::vector<double> sorted = answers;
        std::sort(sorted.begin(), sorted.end());
        if (sorted.empty())
            return "no answer";
        const bool missed = sorted.front() < 0;
        return std::to_string(sorted.size()) + " asks, median " + Fixed(sorted[sorted.size() / 2], 3) + " s, slowest " +
               (missed ? std::string("none within 30 s") : Fixed(sorted.back(), 3) + " s");
    }

    bool AllAnswered() const
    {
        return !answers.empty() && std::find(answers.begin(), answers.end(), -1.0) == answers.end();
    }
};

// A newcomer from another address: how long its login took, or -1.
double NewcomerLogsIn(uint16_t port, const std::string& nick)
{
    RawClient newcomer;
    const Clock::time_point start = Clock::now();
    if (!LogInFrom(newcomer, port, nick))
        return -1;
    return SecondsSince(start);
}

std::string LoginShown(double seconds)
{
    return seconds < 0 ? "a newcomer could not log in" : "a newcomer logged in in " + Fixed(seconds, 3) + " s";
}

class PreviewHubRoundAttack : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    HubProcess hub;
    uint16_t port = 0;

    void SetUp() override { ASSERT_TRUE(scratch.Created()); }

    void Start(std::vector<LoadTrigger> triggers, const std::vector<std::string>& options)
    {
        triggers.push_back({"rules", "", "Be kind."});
        ASSERT_TRUE(WriteTriggerFolder(triggers));
        ASSERT_TRUE(StartRunHub(hub, options, scratch.Path(), !KnowsLimitPerAddress(scratch.Path())));
        port = WaitForListeningPort(hub, 120000);
        ASSERT_NE(port, 0) << LogTail(hub);
    }
};

// Many clients that read, each changing its $MyINFO as fast as it can.
TEST_F(PreviewHubRoundAttack, MyInfoChangedInALoop)
{
    const int clients = Scaled(100, 1000);
    const double seconds = LongRun() ? 20 : 5;
    Start({}, {});
    constexpr int THREADS = 8;
    std::vector<std::unique_ptr<RawClient>> crowd(static_cast<std::size_t>(clients));
    for (int i = 0; i < clients; ++i) {
        crowd[static_cast<std::size_t>(i)] = std::make_unique<RawClient>();
        ASSERT_TRUE(LogInFrom(*crowd[static_cast<std::size_t>(i)], port, Numbered("c", i), 0, nullptr)) << i;
        MakeNonBlocking(*crowd[static_cast<std::size_t>(i)]);
    }
    Probe probe;
    ASSERT_TRUE(probe.Start(port));
    std::atomic<bool> stop{false};
    std::atomic<long> changes{0};
    std::vector<std::thread> changing;
    for (int t = 0; t < THREADS; ++t)
        changing.emplace_back([&, t] {
            for (long round = 0; !stop; ++round)
                for (int i = t; i < clients; i += THREADS) {
                    RawClient& client = *crowd[static_cast<std::size_t>(i)];
                    const std::string info = MyInfoOf(Numbered("c", i), "change " + std::to_string(round));
                    if (send(client.socket, info.data(), static_cast<int>(info.size()), 0) > 0)
                        ++changes;
                    Drain(client);
                }
        });
    Sleep(static_cast<DWORD>(seconds * 500));
    const double login = NewcomerLogsIn(port, "newcomer");
    Sleep(static_cast<DWORD>(seconds * 500));
    const std::string answers = probe.Finish();
    stop = true;
    for (std::thread& thread : changing)
        thread.join();
    Print("$MyINFO changed in a loop", std::to_string(clients) + " clients, " + std::to_string(changes.load()) +
                                           " changes sent in " + Fixed(seconds, 0) + " s; probe's !rules: " + answers +
                                           "; " + LoginShown(login));
    EXPECT_TRUE(probe.AllAnswered()) << LogTail(hub);
    EXPECT_GE(login, 0) << LogTail(hub);
    crowd.clear();
    EXPECT_EQ(StopHub(hub, 120000), 0) << LogTail(hub);
}

// Many clients that do not read ask at once for a huge reply.
TEST_F(PreviewHubRoundAttack, AHugeReplyAskedByManyAtOnce)
{
    const int askers = Scaled(30, 300);
    const std::size_t body = LongRun() ? 100u << 20 : 8u << 20;
    const std::vector<std::string> options =
        LongRun() ? std::vector<std::string>{} : std::vector<std::string>{"--max-queued-total", "67108864"};
    Start({{"big", "", std::string(body, 'B')}}, options);
    std::vector<std::unique_ptr<RawClient>> deaf(static_cast<std::size_t>(askers));
    for (int i = 0; i < askers; ++i) {
        deaf[static_cast<std::size_t>(i)] = std::make_unique<RawClient>();
        ASSERT_TRUE(LogInFrom(*deaf[static_cast<std::size_t>(i)], port, Numbered("d", i), 4096, nullptr)) << i;
    }
    Probe probe;
    ASSERT_TRUE(probe.Start(port));
    Sleep(1000);
    for (int i = 0; i < askers; ++i) {
        std::string ask = "<";
        ask += Numbered("d", i);
        ask += "> !big|";
        ASSERT_TRUE(SendBytes(*deaf[static_cast<std::size_t>(i)], ask));
    }
    const double seconds = LongRun() ? 20 : 6;
    Sleep(static_cast<DWORD>(seconds * 500));
    const double login = NewcomerLogsIn(port, "newcomer");
    Sleep(static_cast<DWORD>(seconds * 500));
    const std::string answers = probe.Finish();
    Print("a huge reply asked by many at once", std::to_string(askers) + " clients not reading ask a reply of " +
                                                    std::to_string(body) + " bytes; probe's !rules: " + answers + "; " +
                                                    LoginShown(login));
    EXPECT_TRUE(probe.AllAnswered()) << LogTail(hub);
    EXPECT_GE(login, 0) << LogTail(hub);
    deaf.clear();
    EXPECT_EQ(StopHub(hub, 120000), 0) << LogTail(hub);
}

std::size_t CountLines(const std::string& log, std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
        ++count;
    return count;
}

// A few clients ask again and again for a reply larger than the bound.
TEST_F(PreviewHubRoundAttack, AReplyThatNeverFitsAskedAgainAndAgain)
{
    const std::size_t body = LongRun() ? 100u << 20 : 2u << 20;
    const std::string bound = LongRun() ? "67108864" : "1048576";
    Start({{"big", "", std::string(body, 'B')}}, {"--max-queued-total", bound});
    Probe probe;
    ASSERT_TRUE(probe.Start(port));
    std::atomic<bool> stop{false};
    std::atomic<long> asks{0};
    std::vector<std::thread> asking;
    for (int i = 0; i < 5; ++i)
        asking.emplace_back([&, i] {
            RawClient asker;
            const std::string nick = Numbered("asker", i);
            if (!LogInFrom(asker, port, nick, 0, nullptr))
                return;
            while (!stop) {
                const std::size_t seen = asker.received.size();
                if (!SendBytes(asker, "<" + nick + "> !big|") ||
                    !ReceiveUntil(asker, "more than this hub holds", 30000, seen))
                    return;
                asker.received.clear();
                ++asks;
            }
        });
    Sleep(1000);
    const std::size_t logBefore = HubLogText(hub).size();
    const long asksBefore = asks;
    const double seconds = LongRun() ? 20 : 5;
    Sleep(static_cast<DWORD>(seconds * 500));
    const double login = NewcomerLogsIn(port, "newcomer");
    Sleep(static_cast<DWORD>(seconds * 500));
    const std::string log = HubLogText(hub).substr(logBefore);
    const long asked = asks - asksBefore;
    const std::string answers = probe.Finish();
    stop = true;
    for (std::thread& thread : asking)
        thread.join();
    const std::size_t lines = CountLines(log, "\n");
    const std::size_t undelivered = CountLines(log, "not delivered");
    Print("a reply that never fits, asked again and again",
          "5 clients asked " + std::to_string(asked) + " times in " + Fixed(seconds, 0) + " s for " +
              std::to_string(body) + " bytes at a bound of " + bound + "; log: " + std::to_string(lines) + " lines (" +
              Fixed(static_cast<double>(lines) / seconds, 1) + " a second), " + std::to_string(undelivered) +
              " with \"not delivered\"; probe's !rules: " + answers + "; " + LoginShown(login));
    EXPECT_TRUE(probe.AllAnswered()) << LogTail(hub);
    EXPECT_GE(login, 0) << LogTail(hub);
    EXPECT_GT(asked, 0) << LogTail(hub);
    EXPECT_EQ(StopHub(hub, 120000), 0) << LogTail(hub);
}

// One address opens connections until the hub turns it away, and holds them.
TEST_F(PreviewHubRoundAttack, OneAddressHoldingEverySlot)
{
    const int slots = Scaled(100, 1023);
    // The hub's own default limit per address.
    std::vector<std::string> options = {"--max-per-address", "16"};
    if (slots != 1023)
        options.insert(options.end(), {"--max-clients", std::to_string(slots)});
    Start({}, options);
    Probe probe;
    ASSERT_TRUE(probe.Start(port));
    std::vector<std::unique_ptr<RawClient>> held;
    int turnedAway = 0;
    for (int i = 0; i < slots + 16 && turnedAway < 16; ++i) {
        held.push_back(std::make_unique<RawClient>());
        if (!Connect(*held.back(), port) || !ReceiveUntil(*held.back(), "|", 30000) ||
            held.back()->received.find("$Lock") == std::string::npos) {
            ++turnedAway;
            held.pop_back();
        }
    }
    const int kept = static_cast<int>(held.size());
    constexpr int NEWCOMERS = 10;
    int loggedIn = 0;
    for (int i = 0; i < NEWCOMERS; ++i)
        loggedIn += NewcomerLogsIn(port, Numbered("newcomer", i)) >= 0;
    const std::string answers = probe.Finish();
    Print("one address holding every slot", "127.0.0.1 kept " + std::to_string(kept) + " connections of " +
                                                std::to_string(slots) + " slots; " + std::to_string(loggedIn) + " of " +
                                                std::to_string(NEWCOMERS) +
                                                " newcomers from 127.0.0.2 logged in; probe's !rules: " + answers);
    EXPECT_TRUE(probe.AllAnswered()) << LogTail(hub);
    EXPECT_EQ(loggedIn, NEWCOMERS) << LogTail(hub);
    EXPECT_LT(kept, slots) << LogTail(hub);
    held.clear();
    EXPECT_EQ(StopHub(hub, 120000), 0) << LogTail(hub);
}

}  // namespace
