// The wait that keeps a double-clicked tool's window open: only a program
// alone in its console that reads from it says so and waits; any other
// returns at once and writes nothing.
#include "common_platform_stand_in.h"
#include "console_wait.h"

#include <gtest/gtest.h>

namespace {

TEST(NativeConsoleWait, WaitsOnlyWhenAloneInItsConsoleAndReadingFromIt)
{
    const struct {
        const char* what;
        bool alone;
        bool inputFromConsole;
        bool waits;
    } cases[] = {
        {"double-clicked", true, true, true},
        {"alone, its input redirected", true, false, false},
        {"run from a console window", false, true, false},
        {"in a script", false, false, false},
    };
    for (const auto& c : cases) {
        NativeError().clear();
        StandInConsoleState() = StandInConsole{c.alone, c.inputFromConsole, 0};
        EXPECT_EQ(WaitForEnterIfAlone(), c.waits) << c.what;
        EXPECT_EQ(StandInConsoleState().linesWaitedFor, c.waits ? 1 : 0) << c.what;
        EXPECT_EQ(NativeError(), c.waits ? "Press Enter to close this window.\n" : "") << c.what;
    }
    StandInConsoleState() = StandInConsole{};
    NativeError().clear();
}

}  // namespace
