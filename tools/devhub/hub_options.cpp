/*
 * Holds the usage text and turns the command line into HubOptions. ParseHubOptions walks option
 * and value pairs, checks numbers through ParseNumber and the nick through IsAcceptableNick, and
 * stops at the first mistake with a message in error. Options before the mistake have already been
 * stored by then, so after false the options may be partly filled.
 */
#include "hub_options.h"

#include "nmdc_text.h"

#include <cstdlib>
#include <string_view>

const char* const HUB_USAGE =
    "usage: devhub [--plugin PATH] [--address IPV4] [--port N] [--bot NICK]\n"
    "              [--max-message BYTES] [--withhold FUNCTION]...\n"
    "  --plugin       the plug-in to load (default .\\Plugins\\Lumbrel.dll)\n"
    "  --address      the address to listen on (default 127.0.0.1)\n"
    "  --port         the port to listen on (default 4111; 0 picks a free one)\n"
    "  --bot          the bot's nick, client id 0 (default Bot)\n"
    "  --max-message  the longest message a client may send (default 65536)\n"
    "  --withhold     a host function the lookup will not offer (to see the plug-in refuse)\n"
    "The hub stops on Ctrl+C or at the end of its standard input. The line \"stats\"\n"
    "on its standard input logs how many clients it holds and its heap memory in use.\n";

namespace {

// Accepts digits only, so signs, spaces and hex prefixes fail. Ten digits are the most it takes:
// 4294967296 does not fit a 32-bit unsigned long, strtoul then gives 4294967295, and the range
// check refuses it as long as high is lower. On a range failure value is still overwritten.
bool ParseNumber(std::string_view text, unsigned long low, unsigned long high, unsigned long& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = std::strtoul(std::string(text).c_str(), nullptr, 10);
    return value >= low && value <= high;
}

} // namespace

bool ParseHubOptions(int count, char** arguments, HubOptions& options, std::string& error)
{
    // Starts at 0, so the caller passes the arguments without the program name.
    for (int i = 0; i < count; ++i) {
        std::string_view option = arguments[i];
        if (i + 1 >= count) {
            error = "missing value after " + std::string(option);
            return false;
        }
        std::string_view value = arguments[++i];
        unsigned long number = 0;
        if (option == "--plugin") {
            options.pluginPath = value;
        } else if (option == "--address") {
            options.address = value;
        } else if (option == "--port") {
            if (!ParseNumber(value, 0, 65535, number)) {
                error = "--port takes a number from 0 to 65535";
                return false;
            }
            options.port = static_cast<uint16_t>(number);
        } else if (option == "--bot") {
            if (!IsAcceptableNick(value)) {
                error = "--bot takes a nick of 1 to 43 bytes without spaces, control characters or any of $|<>";
                return false;
            }
            options.botNick = value;
        } else if (option == "--max-message") {
            if (!ParseNumber(value, 256, 64ul * 1024 * 1024, number)) {
                error = "--max-message takes a number of bytes from 256 to 67108864";
                return false;
            }
            options.maxMessageSize = number;
        } else if (option == "--withhold") {
            // Adds to the list, while repeating one of the other options replaces its earlier
            // value.
            options.withheldFunctions.emplace_back(value);
        } else {
            error = "unknown option " + std::string(option);
            return false;
        }
    }
    return true;
}
