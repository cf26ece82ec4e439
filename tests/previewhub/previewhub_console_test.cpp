// What the operator types on the hub's console besides ending its input.
#include "console_lines.h"
#include "hub_fixture.h"

#include <initializer_list>

namespace {

TEST(PreviewHubConsoleLines, OnlyAWholeLineStatsCountsHoweverTheReadsCutIt)
{
    struct Case {
        const char* what;
        std::initializer_list<std::string_view> reads;
        int stats;
    };
    // The length is taken from the buffer itself, so the line overflows whatever its size, and the
    // closing "stats" must not count as a line of its own.
    const std::string overlong = std::string(2 * sizeof ConsoleLines{}.line, 'x') + "stats\n";
    const Case cases[] = {
        {"LF", {"stats\n"}, 1},
        {"CR LF", {"stats\r\n"}, 1},
        {"cut in the word", {"sta", "ts", "\r", "\n"}, 1},
        {"two among others", {"stats\nhelp\n\nstats\r\n"}, 2},
        {"no end of line yet", {"stats"}, 0},
        {"other words", {"stat\nstats now\n stats\nSTATS\nstats\r\r\n"}, 0},
        {"a line longer than the buffer", {overlong}, 0},
        {"a line after a long one", {overlong, "stats\n"}, 1},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh ConsoleLines, but all its reads share it: for "sta", "ts" the
        // start of the word has to survive until the next call. The counts are summed because the
        // line may end in a later read.
        ConsoleLines lines;
        int stats = 0;
        for (std::string_view read : c.reads)
            stats += TakeConsoleBytes(lines, read);
        EXPECT_EQ(stats, c.stats) << c.what;
    }
}

using PreviewHubConsole = RunningHub;

TEST_F(PreviewHubConsole, StatsLogsTheClientsAndTheHeapInUse)
{
    ASSERT_TRUE(SendConsoleLine(hub, "stats"));
    ASSERT_TRUE(WaitForLog(hub, "stats: 0 client(s); heap in use: ", 5000)) << HubLogText(hub);
    EXPECT_NE(HubLogText(hub).find("heap(s) walked, 0 not)"), std::string::npos) << HubLogText(hub);
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    // The log still holds the first answer, so the changed count, 1 instead of 0, is what tells
    // the second answer from it.
    ASSERT_TRUE(SendConsoleLine(hub, "stats"));
    EXPECT_TRUE(WaitForLog(hub, "stats: 1 client(s); heap in use: ", 5000)) << HubLogText(hub);
}

}  // namespace
