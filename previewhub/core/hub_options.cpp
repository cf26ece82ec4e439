#include "hub_options.h"

#include "host_interface.h"
#include "nmdc_text.h"

#include <cstdlib>
#include <string_view>

namespace {

bool ParseNumber(std::string_view text, unsigned long low, unsigned long high, unsigned long& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = std::strtoul(std::string(text).c_str(), nullptr, 10);
    return value >= low && value <= high;
}

// The options that take a number: its range, and where it goes.
struct NumberOption {
    const char* name;
    unsigned long low;
    unsigned long high;
    const char* unit;  // "a number of <unit> from low to high"
    void (*store)(HubOptions& options, unsigned long value);
};

const NumberOption NUMBER_OPTIONS[] = {
    {"--port", 0, 65535, "", [](HubOptions& o, unsigned long v) { o.port = static_cast<uint16_t>(v); }},
    {"--max-message", 256, 64ul * 1024 * 1024, "bytes", [](HubOptions& o, unsigned long v) { o.maxMessageSize = v; }},
    {"--max-queue", 65536, 256ul * 1024 * 1024, "bytes", [](HubOptions& o, unsigned long v) { o.maxQueue = v; }},
    {"--max-queued-total", 1024ul * 1024, 1024ul * 1024 * 1024, "bytes",
     [](HubOptions& o, unsigned long v) { o.maxQueuedTotal = v; }},
    {"--max-lag", 1, 3600, "seconds", [](HubOptions& o, unsigned long v) { o.maxLagSeconds = v; }},
    {"--login-timeout", 1, 3600, "seconds", [](HubOptions& o, unsigned long v) { o.loginTimeoutSeconds = v; }},
    {"--max-clients", 1, MOST_CLIENTS, "", [](HubOptions& o, unsigned long v) { o.maxClients = v; }},
};

const NumberOption* FindNumberOption(std::string_view name)
{
    for (const NumberOption& option : NUMBER_OPTIONS)
        if (name == option.name)
            return &option;
    return nullptr;
}

bool IsHostFunctionName(std::string_view name)
{
    for (const char* known : HOST_FUNCTION_NAMES)
        if (name == known)
            return true;
    return false;
}

}  // namespace

bool ParseHubOptions(int count, char** arguments, HubOptions& options, std::string& error)
{
    for (int i = 0; i < count; ++i) {
        std::string_view option = arguments[i];
        if (i + 1 >= count) {
            error = "missing value after " + std::string(option);
            return false;
        }
        std::string_view value = arguments[++i];
        if (const NumberOption* number = FindNumberOption(option)) {
            unsigned long parsed = 0;
            if (!ParseNumber(value, number->low, number->high, parsed)) {
                error = std::string(option) + " takes a number " + (*number->unit ? "of " : "") + number->unit +
                        (*number->unit ? " " : "") + "from " + std::to_string(number->low) + " to " +
                        std::to_string(number->high);
                return false;
            }
            number->store(options, parsed);
        } else if (option == "--plugin") {
            options.pluginPath = value;
        } else if (option == "--address") {
            options.address = value;
        } else if (option == "--bot") {
            if (!IsAcceptableNick(value)) {
                error = "--bot takes a nick of 1 to 43 bytes without spaces, control characters or any of $|<>";
                return false;
            }
            options.botNick = value;
        } else if (option == "--withhold") {
            // A misspelt name would withhold nothing, and the plug-in would
            // start as if the option had not been given.
            if (!IsHostFunctionName(value)) {
                error = "--withhold takes the name of a host function, as the plug-in looks it up (e.g. GetMOTD); " +
                        std::string(value) + " is none";
                return false;
            }
            options.withheldFunctions.emplace_back(value);
        } else {
            error = "unknown option " + std::string(option);
            return false;
        }
    }
    return true;
}

std::string HubUsage()
{
    const HubOptions defaults;
    auto number = [](auto value) { return std::to_string(value); };
    return "usage: PreviewHub [--plugin PATH] [--address IPV4] [--port N] [--bot NICK]\n"
           "              [--max-message BYTES] [--max-queue BYTES] [--max-queued-total BYTES]\n"
           "              [--max-lag SECONDS] [--login-timeout SECONDS] [--max-clients N]\n"
           "              [--withhold FUNCTION]...\n"
           "  --plugin       the plug-in to load (default " +
           defaults.pluginPath +
           ")\n"
           "  --address      the address to listen on (default " +
           defaults.address +
           ")\n"
           "  --port         the port to listen on (default " +
           number(defaults.port) +
           "; 0 picks a free one)\n"
           "  --bot          the bot's nick, client id 0 (default " +
           defaults.botNick +
           ")\n"
           "  --max-message  the longest message a client may send; an unfinished one counts\n"
           "                 in --max-queued-total and must end within --max-lag (default " +
           number(defaults.maxMessageSize) +
           ")\n"
           "  --max-queue    bytes waiting for one client past which it is behind: it must\n"
           "                 come closer within each --max-lag period or be dropped, and\n"
           "                 nothing more is read from it meanwhile (default " +
           number(defaults.maxQueue) +
           ")\n"
           "  --max-queued-total  bytes held for all clients together, input and output; what\n"
           "                 would pass it is not delivered, and its client is told so\n"
           "                 (default " +
           number(defaults.maxQueuedTotal) +
           ")\n"
           "  --max-lag      seconds, see --max-queue (default " +
           number(defaults.maxLagSeconds) +
           ")\n"
           "  --login-timeout  seconds a connection has to finish its login (default " +
           number(defaults.loginTimeoutSeconds) +
           ")\n"
           "  --max-clients  connections at once, at most " +
           number(defaults.maxClients) + " (default " + number(defaults.maxClients) +
           "); past it a\n"
           "                 newcomer is told the hub is full\n"
           "  --withhold     a host function the lookup will not offer (to see the plug-in refuse)\n"
           "The hub stops on Ctrl+C or at the end of its standard input. The line \"stats\"\n"
           "on its standard input logs how many clients it holds and its heap memory in use.\n";
}
