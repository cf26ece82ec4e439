// A hub that cannot start says why, with the error code, and what to do:
// started from Explorer, these lines are all the operator sees before the
// window closes. Into a pipe, as here, nothing waits for Enter.
#include "hub_fixture.h"

#include <winsock2.h>

namespace {

// Only ever searched for to prove it absent, so it must match the hub's wording exactly: if the
// hub's prompt changed and this did not, the check in FailedStart would pass whatever the hub
// printed.
constexpr std::string_view PROMPT = "Press Enter to close this window.";

// GoogleTest makes a new fixture object for each TEST_F, so no test sees files another one left in
// its scratch folder.
class PreviewHubStartUp : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    // A fatal failure here keeps the test body from running, so no hub is started without its
    // folder.
    void SetUp() override { ASSERT_TRUE(scratch.Created()); }

    // Runs the hub with these arguments to its end; its log.
    std::string FailedStart(const std::vector<std::string>& arguments, const char* what)
    {
        HubProcess hub;
        // EXPECT rather than ASSERT, here and below: a fatal assertion returns void, which a
        // function returning the log cannot do.
        EXPECT_TRUE(StartHub(hub, arguments, scratch.Path())) << what;
        // The log is read after this wait, so that what the hub writes just before it exits with
        // code 1 is in it.
        EXPECT_EQ(WaitForHubExit(hub, 30000), 1) << what << ":\n" << HubLogText(hub);
        std::string log = HubLogText(hub);
        EXPECT_EQ(log.find(PROMPT), std::string::npos) << what << ":\n" << log;
        return log;
    }
};

TEST_F(PreviewHubStartUp, EachFailureNamesItsCodeAndItsFix)
{
    ASSERT_TRUE(WriteBytesToFile("notes.dll", "not a library"));
    const std::string here = scratch.Path();
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string logged;
    };
    const Case cases[] = {
        {"no plug-in where it is looked for",
         {"--port", "0"},
         "could not load the plug-in .\\Plugins\\Lumbrel.dll (error 126): there is no " + here +
             "\\Plugins\\Lumbrel.dll: unpack the whole zip into a new folder of its own (Extract All...), so that "
             "Plugins\\Lumbrel.dll lies "
             "beside PreviewHub.exe, and start PreviewHub.exe there"},
        {"a file that is no library",
         {"--plugin", "notes.dll", "--port", "0"},
         "could not load the plug-in notes.dll (error 193): it is not a 32-bit Windows library: use the Lumbrel.dll "
         "that came with PreviewHub.exe"},
        {"a plug-in refusing a host without one of its functions",
         {"--plugin", WindowsPath(TEST_PLUGIN_DLL), "--withhold", "GetMOTD", "--port", "0"},
         "refused to start (InitPlugin returned no name): hub not started: it needs every host function, and "
         "--withhold took GetMOTD away"},
        {"the plug-in unable to make its trigger folder: no Plugins folder",
         {"--plugin", WindowsPath(LUMBREL_DLL), "--port", "0"},
         "refused to start (InitPlugin returned no name): hub not started: it could not make its trigger folder " +
             here +
             "\\Plugins\\Lumbrels\\ (error 3): there is no Plugins folder here; start PreviewHub.exe in the hub's "
             "folder, which holds Plugins\\"},
    };
    for (const Case& c : cases) {
        std::string log = FailedStart(c.arguments, c.what);
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ":\n" << log;
    }
}

TEST_F(PreviewHubStartUp, APortInUseNamesTheNextPort)
{
    WSADATA winsock;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &winsock), 0);
    SOCKET taken = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Zeroed, so bind is asked for port 0 and the system picks a free one: the test depends on no
    // fixed port being unused.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof local;
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    ASSERT_EQ(listen(taken, 1), 0);
    // Overwrites local with the address really bound, the only way to learn the chosen port; it
    // comes in network byte order, hence ntohs.
    ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr*>(&local), &size), 0);
    const unsigned port = ntohs(local.sin_port);

    // The listening socket has to stay open until this returns, or the hub could take the port and
    // would not exit.
    std::string log = FailedStart({"--plugin", WindowsPath(TEST_PLUGIN_DLL), "--port", std::to_string(port)}, "");
    const std::string expected = "could not listen on 127.0.0.1:" + std::to_string(port) + " (error 10048): port " +
                                 std::to_string(port) +
                                 " is already used by another program: start PreviewHub.exe --port " +
                                 std::to_string(port + 1) + " from a Command Prompt";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
    closesocket(taken);
    WSACleanup();
}

}  // namespace
