// The hub at its bound on everything it holds, filled by clients that ask
// for long nick lists and do not take them (or take them very slowly):
// a probe that asks !rules every half second is answered each time, a
// newcomer logs in, and the heap stays within the bound and the README's
// margin. Each run prints the probe's slowest reply, the heap against the
// bound and the newcomer's login. Quick sizes in CI; RELIABILITY_SIZE=long
// has the attack's own (110 readers with 60,000-byte $MyINFOs, 40 askers).
// PREVIEWHUB_UNDER_TEST=<unix path> runs another PreviewHub.exe.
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
#include <ostream>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the README allows the heap over --max-queued-total, for each client.
constexpr std::size_t MARGIN_PER_CLIENT = 8192;

struct AttackCase {
    const char* name;
    bool holdersTake;  // the askers take a fifth of the list every two thirds of a lag period
};

// How the case is named in the test's listing.
void PrintTo(const AttackCase& attack, std::ostream* out)
{
    *out << attack.name;
}

class PreviewHubEviction : public ::testing::TestWithParam<AttackCase> {
protected:
    ScratchDirectory scratch;
    HubProcess hub;
    uint16_t port = 0;
};

// Reads whatever comes until stop; the socket is closed by the owner.
void ReadAlong(RawClient& client, const std::atomic<bool>& stop)
{
    char buffer[65536];
    while (!stop) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(client.socket, &readable);
        timeval wait{0, 100 * 1000};
        if (select(0, &readable, nullptr, nullptr, &wait) > 0 && recv(client.socket, buffer, sizeof buffer, 0) <= 0)
            return;
    }
}

// Takes bytes every periodMs until stop: a holder that seems to progress.
void TakeSlowly(RawClient& client, std::size_t bytes, unsigned periodMs, const std::atomic<bool>& stop)
{
    char buffer[4096];
    while (!stop) {
        for (unsigned waited = 0; waited < periodMs && !stop; waited += 100)
            Sleep(100);
        for (std::size_t taken = 0; taken < bytes && !stop;) {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(client.socket, &readable);
            timeval wait{0, 100 * 1000};
            if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
                continue;
            const int got = recv(client.socket, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            taken += static_cast<std::size_t>(got);
        }
    }
}

TEST_P(PreviewHubEviction, NickListsHeldAtTheBoundLeaveTheHubAnswering)
{
    const AttackCase& attack = GetParam();
    // A list well beyond what the kernel takes of it for a client that
    // does not read (a few MiB here), and askers enough to fill the bound.
    const int readers = Scaled(30, 110);
    const std::size_t infoSize = LongRun() ? 60000 : 200000;
    const std::size_t listSize = static_cast<std::size_t>(readers) * (infoSize + 30);
    const std::size_t bound = LongRun() ? 256u << 20 : 64u << 20;
    const int askers = static_cast<int>(bound * 5 / 4 / listSize) + 1;
    const unsigned lagSeconds = LongRun() ? 30 : 4;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(WriteTriggerFolder({{"rules", "", "Be kind."}}));
    const std::vector<std::string> options = {"--max-queued-total",       std::to_string(bound), "--max-lag",
                                              std::to_string(lagSeconds), "--max-message",       "262144"};
    const char* other = std::getenv("PREVIEWHUB_UNDER_TEST");
    ASSERT_TRUE(other != nullptr && *other != '\0' ? StartHubProgram(hub, other, HubArguments(options), scratch.Path())
                                                   : StartHub(hub, HubArguments(options), scratch.Path()));
    port = WaitForListeningPort(hub, 60000);
    ASSERT_NE(port, 0) << LogTail(hub);
    const HubStats start = AskHubStats(hub);
    ASSERT_TRUE(start.valid) << LogTail(hub);

    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<RawClient>> clients;
    std::vector<std::thread> threads;
    const auto stopAll = [&] {
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
        threads.clear();
        clients.clear();
    };
    const std::string description(infoSize, 'i');
    for (int i = 0; i < readers; ++i) {
        clients.push_back(std::make_unique<RawClient>());
        const std::string nick = "reader" + std::to_string(i);
        if (!LogIn(*clients.back(), port, nick, description)) {
            stopAll();
            FAIL() << nick << " did not log in\n" << LogTail(hub);
        }
        threads.emplace_back(ReadAlong, std::ref(*clients.back()), std::cref(stop));
    }
    // The probe asks every half second from before the askers come until a
    // lag period and a half after; the heap is asked for between its asks.
    RawClient probe;
    ASSERT_TRUE(LogIn(probe, port, "probe"));
    std::atomic<bool> probing{true};
    std::vector<double> answers;
    unsigned long peakHeap = 0;
    std::thread asking([&] {
        while (probing) {
            const Clock::time_point asked = Clock::now();
            const std::size_t seen = probe.received.size();
            const bool answered =
                SendBytes(probe, "<probe> !rules|") && ReceiveUntil(probe, "<Bot> Be kind.|", 120000, seen);
            answers.push_back(answered ? SecondsSince(asked) : -1);
            probe.received.clear();
            if (const HubStats now = AskHubStats(hub); now.valid)
                peakHeap = std::max(peakHeap, now.bytes > start.bytes ? now.bytes - start.bytes : 0);
            const double left = 0.5 - SecondsSince(asked);
            if (left > 0)
                Sleep(static_cast<DWORD>(left * 1000));
        }
    });
    // Each asker changes its $MyINFO and asks at once: a new list each time.
    const Clock::time_point begun = Clock::now();
    int askersIn = 0;
    for (int i = 0; i < askers; ++i) {
        clients.push_back(std::make_unique<RawClient>());
        RawClient& asker = *clients.back();
        const std::string nick = "asker" + std::to_string(i);
        const std::string info = MyInfoOf(nick, "asking");
        if (!Connect(asker, port, 4096) || !SendKeyAndNick(asker, nick) || !SendBytes(asker, info) ||
            !ReceiveUntil(asker, info, 30000) ||
            !SendBytes(asker, MyInfoOf(nick, "asking again " + std::to_string(i)) + "$GetNickList|"))
            continue;
        ++askersIn;
        if (attack.holdersTake)
            threads.emplace_back(TakeSlowly, std::ref(asker), listSize / 5, lagSeconds * 2000 / 3, std::cref(stop));
    }
    const double runSeconds = lagSeconds * 1.5 + 3;
    Sleep(static_cast<DWORD>(runSeconds * 500));
    RawClient newcomer;
    const Clock::time_point came = Clock::now();
    const bool newcomerIn = LogIn(newcomer, port, "newcomer");
    const double newcomerSeconds = SecondsSince(came);
    while (SecondsSince(begun) < runSeconds)
        Sleep(100);
    probing = false;
    asking.join();
    stopAll();

    const int unanswered = static_cast<int>(std::count(answers.begin(), answers.end(), -1.0));
    const double slowest = *std::max_element(answers.begin(), answers.end());
    const std::size_t allowed = bound + MARGIN_PER_CLIENT * static_cast<std::size_t>(readers + askers + 2);
    std::printf(
        "[ PreviewHubEviction ] %s: %d readers with %lu-byte $MyINFOs, %d of %d askers in, of a %lu-byte list at a "
        "bound of %lu: probe's !rules %zu asks, slowest %s s, %d unanswered; heap %lu bytes over its start "
        "(bound and margin %lu); newcomer %s in %s s\n",
        attack.name, readers, static_cast<unsigned long>(infoSize), askersIn, askers,
        static_cast<unsigned long>(listSize), static_cast<unsigned long>(bound), answers.size(),
        Fixed(slowest, 3).c_str(), unanswered, peakHeap, static_cast<unsigned long>(allowed),
        newcomerIn ? "logged in" : "did not log in", Fixed(newcomerSeconds, 2).c_str());
    std::fflush(stdout);
    EXPECT_EQ(unanswered, 0) << LogTail(hub);
    EXPECT_TRUE(newcomerIn) << LogTail(hub);
    EXPECT_LE(peakHeap, allowed) << LogTail(hub);
    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
}

INSTANTIATE_TEST_SUITE_P(Askers, PreviewHubEviction,
                         ::testing::Values(AttackCase{"askers that never read", false},
                                           AttackCase{"holders taking a fifth of the list every 2/3 lag", true}),
                         [](const ::testing::TestParamInfo<AttackCase>& info) {
                             return info.param.holdersTake ? std::string("HoldersThatTakeSlowly")
                                                           : std::string("AskersThatNeverRead");
                         });

}  // namespace
