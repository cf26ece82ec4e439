// The hub's command line: each number's range at both ends, and the words
// of every refusal.
#include "hub_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The words are taken by value because data() has to give writable char pointers, and the copies
// live until ParseHubOptions returns. The array holds the option words alone, with no program name
// in front, so the count covers just what a test wrote.
bool Parse(std::vector<std::string> words, HubOptions& options, std::string& error)
{
    std::vector<char*> arguments;
    // Taken by reference, since the pointers must lead into the vector's own strings: a copy made
    // for the loop would be gone before the parser reads it.
    for (std::string& word : words)
        arguments.push_back(word.data());
    return ParseHubOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

// A row with an empty error must be accepted and leave the error text empty; a row with a text
// must be refused in exactly those words.
TEST(NativeHubOptions, NumbersAreTakenAtTheEndsOfTheirRangesAndRefusedPastThem)
{
    struct Case {
        std::vector<std::string> words;
        std::string error;  // empty: taken
    };
    // The refusals that several rows share are named here; the others are written out in their
    // rows.
    const std::string port = "--port takes a number from 0 to 65535";
    const std::string message = "--max-message takes a number of bytes from 256 to 67108864";
    const std::string clients = "--max-clients takes a number from 1 to 1023";
    const std::string lag = "--max-lag takes a number of seconds from 1 to 3600";
    // 99999999999 has eleven digits, so its length alone rules it out, while 4294967297 has ten
    // and has to be refused by its value. Likewise 0000000080 is ten digits and is taken as a
    // number, and one more zero makes it too long. The signs, the empty word and the hexadecimal
    // form check that nothing but decimal digits passes.
    const Case cases[] = {
        {{"--port", "0"}, ""},
        {{"--port", "65535"}, ""},
        {{"--port", "65536"}, port},
        {{"--port", "-1"}, port},
        {{"--port", "+1"}, port},
        {{"--port", ""}, port},
        {{"--port", "0x10"}, port},
        {{"--port", "99999999999"}, port},
        {{"--port", "4294967297"}, port},  // 2^32 + 1 must not wrap to 1
        {{"--port", "0000000080"}, ""},
        {{"--port", "00000000080"}, port},  // at most 10 digits, zeros too
        {{"--max-message", "256"}, ""},
        {{"--max-message", "255"}, message},
        {{"--max-message", "67108864"}, ""},
        {{"--max-message", "67108865"}, message},
        {{"--max-clients", "1023"}, ""},
        {{"--max-clients", "1024"}, clients},
        {{"--max-clients", "0"}, clients},
        {{"--max-lag", "3600"}, ""},
        {{"--max-lag", "3601"}, lag},
        {{"--max-queue", "65535"}, "--max-queue takes a number of bytes from 65536 to 268435456"},
        {{"--max-queued-total", "1048575"}, "--max-queued-total takes a number of bytes from 1048576 to 1073741824"},
        {{"--login-timeout", "0"}, "--login-timeout takes a number of seconds from 1 to 3600"},
        {{"--max-per-address", "1"}, ""},
        {{"--max-per-address", "1023"}, ""},
        {{"--max-per-address", "0"}, "--max-per-address takes a number from 1 to 1023"},
        {{"--max-per-address", "1024"}, "--max-per-address takes a number from 1 to 1023"},
    };
    for (const Case& c : cases) {
        // Options and error are made anew for each row, so a refusal's text cannot be carried into
        // a row that expects none.
        HubOptions options;
        std::string error;
        // Printing words[1] relies on every row here having two words.
        EXPECT_EQ(Parse(c.words, options, error), c.error.empty()) << c.words[0] << " " << c.words[1];
        EXPECT_EQ(error, c.error) << c.words[0] << " " << c.words[1];
    }
}

// Every value differs from its default and each number from the others, so an option that was
// dropped or stored in another option's field shows up below.
TEST(NativeHubOptions, EachOptionGoesToItsPlaceAndTheLastOfARepeatWins)
{
    HubOptions options;
    std::string error;
    // --port comes first with 0 and last with 4112, with other options in between, so the later
    // value has to replace the earlier one. --withhold is given twice as well, but there both
    // names are to be kept. A failed parse ends the test here, since the fields would then say
    // nothing.
    ASSERT_TRUE(Parse({"--port",
                       "0",
                       "--address",
                       "10.0.0.1",
                       "--bot",
                       "Hubbot",
                       "--plugin",
                       "x.dll",
                       "--max-message",
                       "1000",
                       "--max-queue",
                       "70000",
                       "--max-queued-total",
                       "2000000",
                       "--max-lag",
                       "5",
                       "--login-timeout",
                       "6",
                       "--max-clients",
                       "7",
                       "--max-per-address",
                       "3",
                       "--withhold",
                       "GetMOTD",
                       "--withhold",
                       "SendTo",
                       "--port",
                       "4112"},
                      options, error))
        << error;
    EXPECT_EQ(options.port, 4112);
    EXPECT_EQ(options.address, "10.0.0.1");
    EXPECT_EQ(options.botNick, "Hubbot");
    EXPECT_EQ(options.pluginPath, "x.dll");
    EXPECT_EQ(options.maxMessageSize, 1000u);
    EXPECT_EQ(options.maxQueue, 70000u);
    EXPECT_EQ(options.maxQueuedTotal, 2000000u);
    EXPECT_EQ(options.maxLagSeconds, 5u);
    EXPECT_EQ(options.loginTimeoutSeconds, 6u);
    EXPECT_EQ(options.maxClients, 7u);
    EXPECT_EQ(options.maxPerAddress, 3u);
    // A repeated --withhold adds to the list, and the names stay in the order of the command line.
    EXPECT_EQ(options.withheldFunctions, (std::vector<std::string>{"GetMOTD", "SendTo"}));
}

TEST(NativeHubOptions, RefusalsNameWhatIsWrong)
{
    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    // The first two rows end right after the option's name, which makes the value missing.
    // --verbose and port do have a value behind them, so it is the name that gets refused. The
    // nick of 44 bytes is one past the limit of 43, and getmotd differs from GetMOTD only in case,
    // so the lookup must heed case.
    const Case cases[] = {
        {{"--port"}, "missing value after --port"},
        {{"--bot"}, "missing value after --bot"},
        {{"--verbose", "1"}, "unknown option --verbose"},
        {{"port", "1"}, "unknown option port"},
        {{"--bot", "two words"},
         "--bot takes a nick of 1 to 43 bytes without spaces, control characters or any of $|<>"},
        {{"--bot", std::string(44, 'b')},
         "--bot takes a nick of 1 to 43 bytes without spaces, control characters or any of $|<>"},
        {{"--withhold", "getmotd"},
         "--withhold takes the name of a host function, as the plug-in looks it up (e.g. GetMOTD); getmotd is none"},
    };
    for (const Case& c : cases) {
        HubOptions options;
        std::string error;
        // Only words[0] is printed, because some rows have a single word.
        EXPECT_FALSE(Parse(c.words, options, error)) << c.words[0];
        EXPECT_EQ(error, c.error) << c.words[0];
    }
}

// The usage is made from the options' table: every option in the synopsis
// and on a line of its own with its default, no line past 79 columns (a
// console's width), no option's synopsis broken over two lines.
TEST(NativeHubOptions, TheUsageNamesEachOptionWithItsDefaultWithinAConsolesWidth)
{
    // The shown default is a piece of text to be found within the option's own entry, not the
    // whole entry. The one for --port ends in a semicolon because more text follows inside the
    // parentheses, and --withhold, which has no default to show, is recognised by words of its
    // description.
    struct Case {
        const char* name;
        const char* shownDefault;
    };
    const Case cases[] = {
        {"--plugin", "(default .\\Plugins\\Lumbrel.dll)"},
        {"--address", "(default 127.0.0.1)"},
        {"--port", "(default 4111;"},
        {"--bot", "(default Bot)"},
        {"--max-message", "(default 65536)"},
        {"--max-queue", "(default 8388608)"},
        {"--max-queued-total", "(default 268435456)"},
        {"--max-lag", "(default 30)"},
        {"--login-timeout", "(default 30)"},
        {"--max-clients", "(default 1023)"},
        {"--max-per-address", "(default 16)"},
        {"--withhold", "a host function"},
    };
    const std::string usage = HubUsage();
    for (const Case& c : cases) {
        // The blank after the name keeps --max-queue from matching the entry of
        // --max-queued-total.
        const std::string line = "\n  " + std::string(c.name) + " ";
        const std::size_t at = usage.find(line);
        ASSERT_NE(at, std::string::npos) << c.name << "\n" << usage;
        // An entry runs up to the next line that starts with an option, so a default may stand on
        // a continuation line but not in a neighbour's entry. For the last option find gives npos,
        // and substr cuts the oversized length at the end of the text.
        const std::size_t next = usage.find("\n  --", at + 1);
        EXPECT_NE(usage.substr(at, next - at).find(c.shownDefault), std::string::npos) << c.name << "\n" << usage;
        EXPECT_NE(usage.find("[" + std::string(c.name) + " "), std::string::npos) << c.name << "\n" << usage;
    }
    // Ties the defaults a fresh HubOptions really has to the ones the usage prints.
    const HubOptions defaults;
    EXPECT_EQ(defaults.port, 4111);
    EXPECT_EQ(defaults.maxClients, MOST_CLIENTS);
    // at is the start of a line and end its newline, so end - at is the width without the newline.
    // The walk relies on the usage ending in a newline, which brings at to usage.size() and ends
    // the loop.
    for (std::size_t at = 0, end = 0; at < usage.size(); at = end + 1) {
        end = usage.find('\n', at);
        EXPECT_LE(end - at, 79u) << usage.substr(at, end - at);
    }
}

}  // namespace
