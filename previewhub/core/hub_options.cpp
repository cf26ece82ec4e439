#include "hub_options.h"

#include "host_interface.h"
#include "nmdc_text.h"

#include <cstdlib>
#include <string_view>

namespace {

enum class OptionValue {
    Number,    // a decimal number within a range
    Text,      // a text, checked
    Repeated,  // a text, checked, once for each time it is given
};

// What the value was refused for, or empty when it is taken.
using TextCheck = std::string (*)(std::string_view value);

struct HubOption {
    const char* name;
    const char* placeholder;  // the value as the usage's synopsis names it
    // Its lines in the usage; {default} and {high} stand for its default
    // and the top of its range.
    const char* help;
    OptionValue value;
    // A number: its range, its unit in a refusal, its default and its place.
    unsigned long low = 0;
    unsigned long high = 0;
    const char* unit = "";
    unsigned long defaultNumber = 0;
    void (*storeNumber)(HubOptions& options, unsigned long value) = nullptr;
    // A text: its default, its place and its check.
    const char* defaultText = "";
    std::string HubOptions::*text = nullptr;
    std::vector<std::string> HubOptions::*texts = nullptr;
    TextCheck check = nullptr;
};

std::string BotNickCheck(std::string_view value)
{
    return IsAcceptableNick(value)
               ? std::string()
               : std::string("--bot takes a nick of 1 to 43 bytes without spaces, control characters or any of $|<>");
}

// A misspelt name would withhold nothing, and the plug-in would start as if
// the option had not been given.
std::string HostFunctionCheck(std::string_view value)
{
    for (const char* known : HOST_FUNCTION_NAMES)
        if (value == known)
            return {};
    return "--withhold takes the name of a host function, as the plug-in looks it up (e.g. GetMOTD); " +
           std::string(value) + " is none";
}

constexpr HubOption Number(const char* name, const char* placeholder, const char* help, unsigned long low,
                           unsigned long high, const char* unit, unsigned long byDefault,
                           void (*store)(HubOptions&, unsigned long))
{
    HubOption option{name, placeholder, help, OptionValue::Number};
    option.low = low;
    option.high = high;
    option.unit = unit;
    option.defaultNumber = byDefault;
    option.storeNumber = store;
    return option;
}

constexpr HubOption Text(const char* name, const char* placeholder, const char* help, const char* byDefault,
                         std::string HubOptions::*place, TextCheck check = nullptr)
{
    HubOption option{name, placeholder, help, OptionValue::Text};
    option.defaultText = byDefault;
    option.text = place;
    option.check = check;
    return option;
}

constexpr HubOption Repeated(const char* name, const char* placeholder, const char* help,
                             std::vector<std::string> HubOptions::*place, TextCheck check)
{
    HubOption option{name, placeholder, help, OptionValue::Repeated};
    option.texts = place;
    option.check = check;
    return option;
}

// Every option, in the usage's order.
constexpr HubOption OPTIONS[] = {
    Text("--plugin", "PATH", "the plug-in to load (default {default})", ".\\Plugins\\Lumbrel.dll",
         &HubOptions::pluginPath),
    Text("--address", "IPV4", "the address to listen on (default {default})", "127.0.0.1", &HubOptions::address),
    Number("--port", "N", "the port to listen on (default {default}; 0 picks a free one)", 0, 65535, "", 4111,
           [](HubOptions& o, unsigned long v) { o.port = static_cast<uint16_t>(v); }),
    Text("--bot", "NICK", "the bot's nick, client id 0 (default {default})", "Bot", &HubOptions::botNick, BotNickCheck),
    Number("--max-message", "BYTES",
           "the longest message a client may send; an unfinished one counts in --max-queued-total and must end "
           "within --max-lag (default {default})",
           256, 64ul * 1024 * 1024, "bytes", 65536, [](HubOptions& o, unsigned long v) { o.maxMessageSize = v; }),
    Number("--max-queue", "BYTES",
           "bytes waiting for one client past which it is behind: it must come closer within each --max-lag period "
           "or be dropped, and nothing more is read from it meanwhile (default {default})",
           65536, 256ul * 1024 * 1024, "bytes", 8ul * 1024 * 1024,
           [](HubOptions& o, unsigned long v) { o.maxQueue = v; }),
    Number("--max-queued-total", "BYTES",
           "bytes held for all clients together, input and output; what would pass it is not delivered, and its "
           "client is told so (default {default})",
           1024ul * 1024, 1024ul * 1024 * 1024, "bytes", 256ul * 1024 * 1024,
           [](HubOptions& o, unsigned long v) { o.maxQueuedTotal = v; }),
    Number("--max-lag", "SECONDS", "seconds, see --max-queue (default {default})", 1, 3600, "seconds", 30,
           [](HubOptions& o, unsigned long v) { o.maxLagSeconds = v; }),
    Number("--login-timeout", "SECONDS", "seconds a connection has to finish its login (default {default})", 1, 3600,
           "seconds", 30, [](HubOptions& o, unsigned long v) { o.loginTimeoutSeconds = v; }),
    Number("--max-clients", "N",
           "connections at once, at most {high} (default {default}); past it a newcomer is told the hub is full", 1,
           MOST_CLIENTS, "", MOST_CLIENTS, [](HubOptions& o, unsigned long v) { o.maxClients = v; }),
    // A DC client holds one connection to a hub: room for a few on one
    // machine, and for those a reconnect leaves for a while.
    Number("--max-per-address", "N",
           "connections at once from one IP address (default {default}); past it a newcomer from there is told so", 1,
           MOST_CLIENTS, "", 16, [](HubOptions& o, unsigned long v) { o.maxPerAddress = v; }),
    Repeated("--withhold", "FUNCTION", "a host function the lookup will not offer (to see the plug-in refuse)",
             &HubOptions::withheldFunctions, HostFunctionCheck),
};

const HubOption* FindOption(std::string_view name)
{
    for (const HubOption& option : OPTIONS)
        if (name == option.name)
            return &option;
    return nullptr;
}

bool ParseNumber(std::string_view text, unsigned long low, unsigned long high, unsigned long& value)
{
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    value = std::strtoul(std::string(text).c_str(), nullptr, 10);
    return value >= low && value <= high;
}

std::string NumberRefusal(const HubOption& option)
{
    const std::string unit = *option.unit ? std::string("of ") + option.unit + " " : std::string();
    return std::string(option.name) + " takes a number " + unit + "from " + std::to_string(option.low) + " to " +
           std::to_string(option.high);
}

bool TakeValue(const HubOption& option, std::string_view value, HubOptions& options, std::string& error)
{
    if (option.value == OptionValue::Number) {
        unsigned long parsed = 0;
        if (!ParseNumber(value, option.low, option.high, parsed)) {
            error = NumberRefusal(option);
            return false;
        }
        option.storeNumber(options, parsed);
        return true;
    }
    if (option.check) {
        error = option.check(value);
        if (!error.empty())
            return false;
    }
    if (option.value == OptionValue::Text)
        options.*option.text = value;
    else
        (options.*option.texts).emplace_back(value);
    return true;
}

std::string DefaultText(const HubOption& option)
{
    return option.value == OptionValue::Number ? std::to_string(option.defaultNumber) : option.defaultText;
}

std::string WithValues(const HubOption& option)
{
    std::string help = option.help;
    for (auto [mark, value] : {std::pair<std::string_view, std::string>{"{default}", DefaultText(option)},
                               std::pair<std::string_view, std::string>{"{high}", std::to_string(option.high)}})
        for (std::size_t at = help.find(mark); at != std::string::npos; at = help.find(mark))
            help.replace(at, mark.size(), value);
    return help;
}

constexpr std::size_t USAGE_WIDTH = 79;

// Appends one word (which may hold blanks: it is never broken) to text, on
// a line of its own indented by indent when it would pass USAGE_WIDTH;
// column is where text's last line ends.
void AppendWord(std::string& text, std::size_t& column, std::string_view word, std::size_t indent)
{
    if (column > indent && column + 1 + word.size() > USAGE_WIDTH) {
        text += '\n';
        text.append(indent, ' ');
        column = indent;
    } else if (column > indent) {
        text += ' ';
        ++column;
    }
    text += word;
    column += word.size();
}

void AppendWrapped(std::string& text, std::size_t& column, std::string_view words, std::size_t indent)
{
    for (std::size_t at = 0; at < words.size();) {
        std::size_t end = words.find(' ', at);
        if (end == std::string_view::npos)
            end = words.size();
        AppendWord(text, column, words.substr(at, end - at), indent);
        at = end + 1;
    }
}

}  // namespace

HubOptions::HubOptions()
{
    for (const HubOption& option : OPTIONS) {
        if (option.value == OptionValue::Number)
            option.storeNumber(*this, option.defaultNumber);
        else if (option.value == OptionValue::Text)
            this->*option.text = option.defaultText;
    }
}

bool ParseHubOptions(int count, char** arguments, HubOptions& options, std::string& error)
{
    for (int i = 0; i < count; ++i) {
        const std::string_view name = arguments[i];
        if (i + 1 >= count) {
            error = "missing value after " + std::string(name);
            return false;
        }
        const std::string_view value = arguments[++i];
        const HubOption* option = FindOption(name);
        if (option == nullptr) {
            error = "unknown option " + std::string(name);
            return false;
        }
        if (!TakeValue(*option, value, options, error))
            return false;
    }
    return true;
}

std::string HubUsage()
{
    constexpr std::string_view START = "usage: PreviewHub";
    std::string text(START);
    std::size_t column = START.size() + 1;  // as if its blank were written
    text += ' ';
    for (const HubOption& option : OPTIONS) {
        std::string synopsis = "[";
        synopsis.append(option.name).append(" ").append(option.placeholder).append("]");
        if (option.value == OptionValue::Repeated)
            synopsis.append("...");
        AppendWord(text, column, synopsis, START.size() + 1);
    }
    text += "\n";
    // Each option's name, then its help from this column on.
    constexpr std::size_t HELP_COLUMN = 17;
    for (const HubOption& option : OPTIONS) {
        std::string line = "  " + std::string(option.name);
        // A name too long for its column is followed by one blank more.
        line += line.size() + 2 <= HELP_COLUMN ? std::string(HELP_COLUMN - line.size(), ' ') : std::string(" ");
        std::size_t lineColumn = line.size();
        text += line;
        // The first word goes on the name's line whatever its length.
        AppendWrapped(text, lineColumn, WithValues(option), HELP_COLUMN);
        text += "\n";
    }
    column = 0;
    AppendWrapped(text, column,
                  "The hub stops on Ctrl+C or at the end of its standard input. The line \"stats\" on its standard "
                  "input logs how many clients it holds and its heap memory in use.",
                  0);
    return text + "\n";
}
