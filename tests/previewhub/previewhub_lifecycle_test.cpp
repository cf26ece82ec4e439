// Starting and stopping the hub: the plug-in's start and unload, and every
// way the hub refuses to start.
#include "hub_fixture.h"

#include "host_interface.h"

namespace {

// The line the hub logs at start: how many host functions its lookup offers.
std::string OfferedLine(int offered)
{
    // The start test expects the full count here; the refusal test expects one less, since it
    // withholds one function per run.
    return "host lookup offers " + std::to_string(offered) + " of " + std::to_string(HOST_FUNCTION_COUNT) +
           " functions";
}

class PreviewHubLifecycle : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no hub is started without
    // its working directory.
    void SetUp() override { ASSERT_TRUE(scratch.Created()); }
};

// A file the plug-in did not register is logged with why: one that was in
// the folder when the plug-in started, as the hub's refusal; one that
// appeared after, as such (the test plug-in registers no file's command;
// more files than its commands, or the hub sees no file left out).
TEST_F(PreviewHubLifecycle, AFileThatAppearedAfterThePlugInStartedIsLoggedAsSuch)
{
    ASSERT_TRUE(MakeDirectory("Plugins") && MakeDirectory("Plugins\\Lumbrels"));
    // Eight files exceed the six commands the plug-in registers, as the start test's log shows.
    for (int i = 0; i < 8; ++i) {
        const std::string word = "early" + std::to_string(i);
        std::string early(768, '\0');
        // The word overwrites the first bytes without changing the length: "early0" fills 6 of the
        // 768 bytes, the rest stay zero, and "was there" begins at offset 768.
        early.replace(0, word.size(), word);
        ASSERT_TRUE(WriteBytesToFile("Plugins\\Lumbrels\\" + word + ".trig", early + "was there"));
    }
    // The variable must be set before the hub starts, because a process receives its environment
    // when it is created.
    ASSERT_TRUE(SetEnvironmentVariableA("PREVIEWHUB_TEST_LATE_TRIGGER", "Plugins\\Lumbrels\\late.trig"));
    HubProcess hub;
    // The result is kept rather than asserted at once: a failed ASSERT returns from the test and
    // would leave the variable set for the hubs of later tests.
    const bool started = StartHub(hub, TestPluginArguments(), scratch.Path());
    SetEnvironmentVariableA("PREVIEWHUB_TEST_LATE_TRIGGER", nullptr);
    ASSERT_TRUE(started);
    ASSERT_NE(WaitForListeningPort(hub, 30000), 0) << HubLogText(hub);
    // One copy of the log serves both cases. It is taken only after the port is known, when the
    // plug-in's start is over.
    const std::string log = HubLogText(hub);
    struct Case {
        const char* file;
        const char* logged;
    };
    // The two files differ only in when they appeared, so each must be logged with its own reason:
    // the early one with the refused command word, the late one with the warning that it may not
    // have been seen.
    const Case cases[] = {
        {"early0.trig", "not registered: early0.trig: the hub refused its command word !early0"},
        {"late.trig", "not registered: late.trig: the file appeared after the plug-in was started, which may not "
                      "have seen it"},
    };
    for (const Case& c : cases)
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.file << ":\n" << log;
    ExpectStopsLeavingNothingRegistered(hub);
}

TEST_F(PreviewHubLifecycle, StartsThePlugInOnceAndUnloadsItAtTheEndOfInput)
{
    HubProcess hub;
    ASSERT_TRUE(StartHub(hub, TestPluginArguments(), scratch.Path()));
    uint16_t port = WaitForListeningPort(hub, 30000);
    ASSERT_NE(port, 0) << HubLogText(hub);
    // Alice stays connected while the hub stops, which is what produces the "hub stopping" logout
    // expected below.
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));

    // StopHub gives the hub's exit code, 0 for an orderly stop. The log is read only afterwards,
    // so that it reaches the final "stopped".
    EXPECT_EQ(StopHub(hub, 15000), 0) << HubLogText(hub);
    EXPECT_TRUE(WaitUntilClosed(alice, 5000)) << "clients are let go";
    std::string log = HubLogText(hub);
    const std::string inOrder[] = {
        OfferedLine(HOST_FUNCTION_COUNT),
        "previewhub_test_plugin.dll: \"Test plug-in\"",
        "registered: 6 command(s), 2 help line(s), 1 menu entry",
        "listening on dchub://127.0.0.1:",
        "login: alice (client 1)",
        "end of standard input",
        "logout: alice (client 1): hub stopping",
        "plug-in unloaded; still registered: 0 command(s), 0 help line(s), 0 menu entries",
        "stopped",
    };
    // Each search starts where the previous line was found, so the lines must appear in this
    // order, though others may stand between them. A line not found leaves the position alone, and
    // the lines after it are still checked against the last one that was found.
    std::size_t at = 0;
    for (const std::string& line : inOrder) {
        std::size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << "\"" << line << "\" not after the lines before it in:\n" << log;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(log.find("does not implement"), std::string::npos) << log;
}

TEST_F(PreviewHubLifecycle, RefusingPlugInKeepsTheHubFromStarting)
{
    // The test plug-in refuses, as the real one does, when any one function is missing.
    for (const char* withheld : {"AcceptUser", "GetMOTD", "SendTo", "UnregisterUserCommand"}) {
        HubProcess hub;
        // The arguments are built anew in each round, so exactly one function is withheld from
        // each hub.
        std::vector<std::string> arguments = TestPluginArguments();
        arguments.insert(arguments.end(), {"--withhold", withheld});
        // StartHub succeeds even though the hub will refuse: it reports that the process was
        // launched, and the refusal shows in the exit code.
        ASSERT_TRUE(StartHub(hub, arguments, scratch.Path()));
        EXPECT_EQ(WaitForHubExit(hub, 30000), 1) << withheld << ":\n" << HubLogText(hub);
        std::string log = HubLogText(hub);
        EXPECT_NE(log.find(OfferedLine(HOST_FUNCTION_COUNT - 1)), std::string::npos) << withheld << ":\n" << log;
        EXPECT_NE(log.find("refused to start (InitPlugin returned no name): hub not started"), std::string::npos)
            << withheld << ":\n"
            << log;
        // The plug-in is started before the hub listens, so a refusal must leave no trace of a
        // listening port.
        EXPECT_EQ(log.find("listening on"), std::string::npos) << withheld << ":\n" << log;
    }
}

TEST_F(PreviewHubLifecycle, SaysWhyWhenThePlugInCannotBeUsedOrThePortIsTaken)
{
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        const char* logged;
    };
    // Exit code 1 stands for a start that failed with a well-formed command line, 2 for a command
    // line the hub rejects. The scratch directory has no Plugins folder, so the default plug-in
    // path fails; 65536 is one past the highest port; "GetMotd" differs from the real "GetMOTD"
    // only in case.
    const Case cases[] = {
        {"no plug-in file", {"--port", "0"}, 1, "could not load the plug-in .\\Plugins\\Lumbrel.dll"},
        {"a library without the entry points",
         {"--plugin", "ws2_32.dll", "--port", "0"},
         1,
         "does not export InitPlugin and UnloadPlugin"},
        {"an address that is none",
         {"--plugin", WindowsPath(TEST_PLUGIN_DLL), "--address", "localhost"},
         1,
         "\"localhost\" is not an IPv4 address"},
        {"a port out of range", {"--port", "65536"}, 2, "--port takes a number"},
        {"a bot nick with a space", {"--bot", "my bot"}, 2, "--bot takes a nick"},
        {"an unknown option", {"--verbose", "1"}, 2, "unknown option --verbose"},
        {"a host function that is none", {"--withhold", "GetMotd"}, 2, "GetMotd is none"},
    };
    for (const Case& c : cases) {
        HubProcess hub;
        ASSERT_TRUE(StartHub(hub, c.arguments, scratch.Path())) << c.what;
        EXPECT_EQ(WaitForHubExit(hub, 30000), c.exitCode) << c.what << ":\n" << HubLogText(hub);
        EXPECT_NE(HubLogText(hub).find(c.logged), std::string::npos) << c.what << ":\n" << HubLogText(hub);
    }

    HubProcess first;
    ASSERT_TRUE(StartHub(first, TestPluginArguments(), scratch.Path()));
    // The first hub must be listening before the second starts: its actual port is what the second
    // one is told to use.
    uint16_t port = WaitForListeningPort(first, 30000);
    ASSERT_NE(port, 0) << HubLogText(first);
    HubProcess second;
    ASSERT_TRUE(
        StartHub(second, {"--plugin", WindowsPath(TEST_PLUGIN_DLL), "--port", std::to_string(port)}, scratch.Path()));
    EXPECT_EQ(WaitForHubExit(second, 30000), 1) << HubLogText(second);
    std::string log = HubLogText(second);
    EXPECT_NE(log.find("could not listen on 127.0.0.1:" + std::to_string(port)), std::string::npos) << log;
    // The second hub has already started its plug-in when listening fails, so it has to unload it
    // and log that nothing stays registered.
    EXPECT_NE(log.find(NOTHING_REGISTERED), std::string::npos) << "the plug-in is unloaded again:\n" << log;
    // The first hub must come through the clash unharmed and still stop with 0.
    EXPECT_EQ(StopHub(first, 15000), 0) << HubLogText(first);
}

TEST_F(PreviewHubLifecycle, TheBotNickComesFromTheCommandLine)
{
    HubProcess hub;
    std::vector<std::string> arguments = TestPluginArguments();
    arguments.insert(arguments.end(), {"--bot", "Helper"});
    ASSERT_TRUE(StartHub(hub, arguments, scratch.Path()));
    uint16_t port = WaitForListeningPort(hub, 30000);
    ASSERT_NE(port, 0) << HubLogText(hub);
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    // The nick list is matched only up to the bot, since other nicks may follow; the operator list
    // is matched to its closing bar, so the bot must be the only operator.
    EXPECT_NE(alice.received.find("$NickList Helper$$"), std::string::npos) << alice.received;
    EXPECT_NE(alice.received.find("$OpList Helper$$|"), std::string::npos) << alice.received;
    // A private message to the new nick checks that commands are also taken and answered under it,
    // not just that the lists show it.
    ASSERT_TRUE(SendBytes(alice, "$To: Helper From: alice $<alice> !ping|"));
    EXPECT_TRUE(ReceiveUntil(alice, "$To: alice From: Helper $<Helper> pong", 5000)) << alice.received;
    EXPECT_EQ(StopHub(hub, 15000), 0) << HubLogText(hub);
}

}  // namespace
