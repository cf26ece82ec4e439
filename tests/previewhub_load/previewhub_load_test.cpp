// The preview hub under load: a few hundred clients over loopback at
// once, with the real plug-in and a folder of triggers. Some drop in the
// middle of their login or of a message; every reply must reach the client
// that asked, byte for byte, the hub must keep serving, and its heap must
// come back to where it was before they came.
#include "hub_process.h"
#include "load_client.h"
#include "load_hub.h"
#include "load_plan.h"
#include "reliability_run.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

struct LoadSize {
    int clients;
    int commandsPerClient;
    int waves;
};

// CI's quick run takes seconds on two cores; the long run has the clients
// of a busy hub come and go ten times.
LoadSize SizeOfRun()
{
    return {Scaled(200, 300), Scaled(5, 8), Scaled(1, 10)};
}

// What the hub may keep after a wave: two arrays of 4-byte slots, its own
// client list and Winsock's list of open sockets, grow by doubling to at
// most twice the most clients at once and are not given back; 16 bytes a
// client covers both, and 1 KiB anything grown once. Nothing else may stay: the
// hub holds at least one heap block for every client (its record), so a
// leak on any path shows in the count of blocks, which must come back to
// within a few.
unsigned long HeapAllowance(int clients)
{
    return 16ul * static_cast<unsigned long>(clients) + 1024;
}
constexpr unsigned long BLOCK_ALLOWANCE = 2;
// Each client connected costs the hub far more than this (its record, its
// nick, its $MyINFO, buffers): the figures must see them come and go.
constexpr unsigned long LEAST_BYTES_A_CLIENT = 100;

constexpr int WARM_UP_CLIENTS = 20;

// The figures once the hub has let every client go.
HubStats StatsOnceEmpty(HubProcess& hub)
{
    const DWORD start = GetTickCount();
    for (;;) {
        HubStats stats = AskHubStats(hub);
        if (!stats.valid || stats.clients == 0 || GetTickCount() - start > 15000)
            return stats;
        Sleep(100);
    }
}

struct WaveResult {
    std::vector<std::string> failures;  // one per client, empty when all was well
    HubStats allLoggedIn;               // once every client has logged in
    HubStats allAnswered;               // once every client has its replies
    DWORD milliseconds = 0;
};

// Every client on a thread of its own; the hub is measured twice while they
// are connected.
WaveResult RunWave(HubProcess& hub, uint16_t port, const std::vector<ClientPlan>& plans,
                   const std::vector<LoadTrigger>& triggers)
{
    WaveResult result;
    result.failures.resize(plans.size());
    WaveGates gates(static_cast<std::ptrdiff_t>(plans.size()));
    const DWORD start = GetTickCount();
    std::vector<std::thread> threads;
    threads.reserve(plans.size());
    for (std::size_t i = 0; i < plans.size(); ++i)
        threads.emplace_back([&, i] { result.failures[i] = RunLoadClient(plans[i], triggers, port, gates); });
    gates.loggedIn.wait();
    result.allLoggedIn = AskHubStats(hub);
    gates.done.wait();
    result.allAnswered = AskHubStats(hub);
    gates.leave.count_down();
    for (std::thread& thread : threads)
        thread.join();
    result.milliseconds = GetTickCount() - start;
    return result;
}

// Reports each client that failed, with its plan.
void ExpectNoFailures(const WaveResult& result, const std::vector<ClientPlan>& plans,
                      const std::vector<LoadTrigger>& triggers, const std::string& wave, uint32_t rngValue)
{
    for (std::size_t i = 0; i < plans.size(); ++i)
        EXPECT_EQ(result.failures[i], "")
            << wave << ", client " << DescribePlan(plans[i], triggers) << "; " << ReplayNote(rngValue);
}

// A client that comes after a wave: logs in, and gets both forms of a reply.
std::vector<ClientPlan> LateClientPlan(int wave)
{
    ClientPlan late;
    late.nick = "late" + std::to_string(wave);
    late.commands = {{0, false}, {1, true}};
    late.departure = Departure::Quit;
    return {late};
}

TEST(PreviewHubUnderLoad, EveryReplyReachesItsAskerThroughDropsAndTheHeapComesBack)
{
    const LoadSize size = SizeOfRun();
    const uint32_t rngValue = RandomStartValue("PreviewHubUnderLoad");
    const std::size_t triggerCount = static_cast<std::size_t>(size.clients * size.commandsPerClient);
    const std::vector<LoadTrigger> triggers = MakeLoadTriggers(rngValue, triggerCount);

    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(WriteTriggerFolder(triggers));
    HubProcess hub;
    ASSERT_TRUE(StartHub(hub, HubArguments({}), scratch.Path()));
    const uint16_t port = WaitForListeningPort(hub, 60000);
    ASSERT_NE(port, 0) << LogTail(hub);
    ASSERT_NE(HubLogText(hub).find("registered: " + std::to_string(triggerCount) + " command(s)"), std::string::npos)
        << LogTail(hub);

    // First use of every path (each kind of drop included) grows what is
    // grown once; the start level is taken after it.
    {
        const auto plans = MakeWavePlan(rngValue, 0, WARM_UP_CLIENTS, size.commandsPerClient, triggerCount);
        ExpectNoFailures(RunWave(hub, port, plans, triggers), plans, triggers, "warm-up", rngValue);
    }
    const HubStats start = StatsOnceEmpty(hub);
    ASSERT_TRUE(start.valid && start.clients == 0) << LogTail(hub);

    for (int wave = 1; wave <= size.waves; ++wave) {
        const auto plans = MakeWavePlan(rngValue, wave, size.clients, size.commandsPerClient, triggerCount);
        const WaveResult result = RunWave(hub, port, plans, triggers);
        const std::string name = "wave " + std::to_string(wave);
        ExpectNoFailures(result, plans, triggers, name, rngValue);
        ASSERT_EQ(WaitForSingleObject(hub.process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
            << name << ": the hub ended; " << ReplayNote(rngValue) << "\n"
            << LogTail(hub);

        const auto late = LateClientPlan(wave);
        ExpectNoFailures(RunWave(hub, port, late, triggers), late, triggers, name + ", afterwards", rngValue);

        const HubStats after = StatsOnceEmpty(hub);
        ASSERT_TRUE(after.valid) << name << ": no stats line\n" << LogTail(hub);
        EXPECT_EQ(after.clients, 0u) << name << ": clients still held";
        const unsigned long peak = std::max(result.allLoggedIn.bytes, result.allAnswered.bytes);
        EXPECT_GT(peak, start.bytes + LEAST_BYTES_A_CLIENT * static_cast<unsigned long>(size.clients))
            << name << ": the heap figures do not see the clients";
        EXPECT_LE(after.bytes, start.bytes + HeapAllowance(size.clients))
            << name << ": heap in use after the clients left; " << ReplayNote(rngValue);
        EXPECT_LE(after.blocks, start.blocks + BLOCK_ALLOWANCE)
            << name << ": heap blocks in use after the clients left; " << ReplayNote(rngValue);
        std::printf("[ PreviewHubUnderLoad ] %s: %d clients in %lu ms; hub heap in use: start %lu bytes (%lu blocks), "
                    "peak %lu bytes, after %lu bytes (%lu blocks), %+ld bytes\n",
                    name.c_str(), size.clients, static_cast<unsigned long>(result.milliseconds), start.bytes,
                    start.blocks, peak, after.bytes, after.blocks,
                    static_cast<long>(after.bytes) - static_cast<long>(start.bytes));
        std::fflush(stdout);
    }

    EXPECT_EQ(StopHub(hub, 30000), 0) << LogTail(hub);
    const std::string log = HubLogText(hub);
    EXPECT_NE(log.find(NOTHING_REGISTERED), std::string::npos) << LogTail(hub);
    for (const char* fault : {"select failed", "refused a connection", "dropping client", "SendTo("})
        EXPECT_EQ(log.find(fault), std::string::npos) << "logged \"" << fault << "\"; " << ReplayNote(rngValue);
}

}  // namespace
