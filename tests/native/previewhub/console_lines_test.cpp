// The operator's console: "stats" lines however the reads cut them.
#include "console_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NativeConsoleLines, StatsLinesAreCountedWhereverTheReadsCutThem)
{
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        int stats;
    };
    // 64 bytes of filler before the word: a reader that dropped the start of a long line and kept
    // its end would wrongly count this one.
    const std::string longLine = std::string(64, 'x') + "stats\n";
    // The word must match exactly, case and spaces included, and only one CR before the LF is
    // forgiven.
    const Case cases[] = {
        {"one line", {"stats\n"}, 1},
        {"CR LF", {"stats\r\n"}, 1},
        {"two lines in one read", {"stats\nstats\n"}, 2},
        {"cut in the word", {"sta", "ts", "\n"}, 1},
        {"cut between CR and LF", {"stats\r", "\n"}, 1},
        {"no line end yet", {"stats"}, 0},
        {"other words", {"Stats\n", "stats now\n", " stats\n", "stats\r\r\n", "\n"}, 0},
        {"an overlong line ending in stats", {longLine}, 0},
        {"an overlong line then stats", {longLine, "stats\n"}, 1},
    };
    for (const Case& c : cases) {
        // One ConsoleLines serves all reads of a case, as it carries the unfinished line: "sta",
        // "ts" and "\n" count only at the third read.
        ConsoleLines lines;
        int stats = 0;
        for (const std::string& read : c.reads)
            stats += TakeConsoleBytes(lines, read);
        EXPECT_EQ(stats, c.stats) << c.what;
    }
}

}  // namespace
