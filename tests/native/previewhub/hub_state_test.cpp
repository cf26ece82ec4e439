// What the hub counts as held for its clients' input: back to nothing once
// they are gone, however they left and whatever they had sent.
#include "hub_round.h"
#include "hub_state.h"
#include "nmdc_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NativeHubState, InputCountedForClientsGoesBackToNothingOnceTheyAreGone)
{
    struct Case {
        const char* what;
        std::string sent;  // by each client, before it goes
        bool atRoundEnd;   // closed by EndRound after a hang-up, else at shutdown
    };
    const Case cases[] = {
        {"nothing sent, closed at the end of a round", "", true},
        {"half a message, closed at the end of a round", "$Key abc", true},
        {"a long unfinished message, closed at the end of a round", std::string(3000, 'x'), true},
        {"half a message, closed at shutdown", "$Key abc", false},
        {"whole messages and half of one, closed at shutdown", "$Supports NoHello|$Key x|<half", false},
    };
    for (const Case& c : cases) {
        HubState hub;
        std::vector<ConnectionHandle> closed;
        for (ConnectionHandle connection = 1; connection <= 20; ++connection) {
            Client& client = AddClient(hub, connection, "127.0.0.1:" + std::to_string(connection), 1);
            TakeInput(hub, client, c.sent, 1);
        }
        if (c.atRoundEnd) {
            for (auto& client : hub.clients)
                MarkForClosing(*client, "connection closed");
            EndRound(hub, 2, closed);
        } else {
            CloseEveryClient(hub, closed);
        }
        EXPECT_EQ(closed.size(), 20u) << c.what;
        EXPECT_TRUE(hub.clients.empty()) << c.what;
        EXPECT_EQ(hub.delivery.inputBytes, 0u) << c.what;
        hub.menuEntries = CachedBlock{};
        EXPECT_EQ(hub.delivery.heldOutput.bytes, 0u) << c.what;
    }
}

}  // namespace
