// The hub folder unpacked from the release zip, its example triggers copied
// into Plugins\Lumbrels\: its PreviewHub.exe loads its own Plugins\Lumbrel.dll
// (no --plugin given) and a raw client gets each trigger's reply byte for
// byte, in main chat and in private.
#include "hub_process.h"
#include "raw_client.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The reply is one whole message: what precedes it ends a message too.
bool ReceivedWholeMessage(RawClient& client, const std::string& message, std::size_t from)
{
    if (!ReceiveUntil(client, message, 10000, from))
        return false;
    std::size_t at = client.received.find(message, from);
    return at == 0 || client.received[at - 1] == '|';
}

TEST(ReleaseZip, PreviewHubAnswersTheExamplesWithTheZipsOwnPlugin)
{
    const std::string folder = WindowsPath(RELEASE_HUB_FOLDER);
    HubProcess hub;
    ASSERT_TRUE(StartHubProgram(hub, RELEASE_HUB_FOLDER "/PreviewHub.exe", {"--port", "0"}, folder))
        << "error " << GetLastError();
    uint16_t port = WaitForListeningPort(hub, 30000);
    ASSERT_NE(port, 0) << HubLogText(hub);
    EXPECT_NE(HubLogText(hub).find("\\Plugins\\Lumbrel.dll: \"Brannock 0.1 by Odrin\""), std::string::npos)
        << HubLogText(hub);
    // Each menu entry as a client's menu shows it, not as the protocol.
    for (const char* entry : {"  menu entry \"FAQ\" sends !faq", "  menu entry \"Hub rules\" sends !rules",
                              "  menu entry \"Prices | in $\" sends !price"})
        EXPECT_NE(HubLogText(hub).find(entry), std::string::npos) << entry << HubLogText(hub);
    EXPECT_EQ(HubLogText(hub).find("$UserCommand"), std::string::npos) << HubLogText(hub);

    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice")) << alice.received;
    EXPECT_TRUE(ReceiveUntil(alice, "$UserCommand 1 1 Hub rules$<%[mynick]> !rules&#124;|", 5000)) << alice.received;

    struct Case {
        const char* what;
        std::string command;
        std::string reply;
    } cases[] = {
        {"rules in main chat", "<alice> !rules|",
         "<Bot> 1. Be friendly.\r\n2. Share what you can.\r\n3. No spam, no flooding.|"},
        {"faq in private", "$To: Bot From: alice $<alice> !faq|",
         "$To: alice From: Bot $<Bot> Q: How do I share files?\r\nA: Settings > Sharing, then add a folder.\r\n"
         "Q: Is there a cafe?\r\nA: Next to the help desk, open 8-18 h, coffee 2 EUR.|"},
    };
    for (const Case& c : cases) {
        std::size_t from = alice.received.size();
        ASSERT_TRUE(SendBytes(alice, c.command)) << c.what;
        EXPECT_TRUE(ReceivedWholeMessage(alice, c.reply, from)) << c.what << ": " << alice.received.substr(from);
    }

    Drop(alice);
    EXPECT_EQ(StopHub(hub, 15000), 0) << HubLogText(hub);
    EXPECT_NE(HubLogText(hub).find(NOTHING_REGISTERED), std::string::npos) << HubLogText(hub);
}

}  // namespace
