// A running preview hub with the test plug-in, in a scratch folder of
// its own, on a free port; stopped through its input after each test, which
// must leave nothing registered.
#pragma once

#include "hub_process.h"
#include "raw_client.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<std::string> TestPluginArguments()
{
    return {"--plugin", WindowsPath(TEST_PLUGIN_DLL), "--port", "0"};
}

// Starts the hub with the test plug-in and these options besides; the port
// it listens on, or 0 when it did not get that far.
inline uint16_t StartTestHub(HubProcess& hub, const ScratchDirectory& scratch, const std::vector<std::string>& options)
{
    std::vector<std::string> arguments = TestPluginArguments();
    arguments.insert(arguments.end(), options.begin(), options.end());
    if (!StartHub(hub, arguments, scratch.Path()))
        return 0;
    return WaitForListeningPort(hub, 30000);
}

// Stops the hub through its input: it must end cleanly, the plug-in
// having taken back everything it registered.
inline void ExpectStopsLeavingNothingRegistered(HubProcess& hub)
{
    EXPECT_EQ(StopHub(hub, 15000), 0) << HubLogText(hub);
    EXPECT_NE(HubLogText(hub).find(NOTHING_REGISTERED), std::string::npos) << HubLogText(hub);
}

class RunningHub : public ::testing::Test {
protected:
    // Small, so the tests of the bound send little.
    static constexpr std::size_t MAX_MESSAGE = 4096;

    ScratchDirectory scratch;
    HubProcess hub;
    uint16_t port = 0;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.Created());
        // Some tests log in a hundred clients, all from 127.0.0.1.
        port = StartTestHub(hub, scratch, {"--max-message", std::to_string(MAX_MESSAGE), "--max-per-address", "1023"});
        ASSERT_NE(port, 0) << HubLogText(hub);
    }

    void TearDown() override { ExpectStopsLeavingNothingRegistered(hub); }

    // Everything the hub relays to observer because of what speaker sent so
    // far has arrived once the speaker's next chat line reaches observer.
    void Fence(RawClient& speaker, const std::string& speakerNick, RawClient& observer)
    {
        static int count = 0;
        std::string line = "<" + speakerNick + "> fence " + std::to_string(++count) + "|";
        ASSERT_TRUE(SendBytes(speaker, line));
        ASSERT_TRUE(ReceiveUntil(observer, line, 5000)) << observer.received;
    }
};
