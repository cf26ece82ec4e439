// The hub's command line from any words, against a model of it: pairs of
// an option and its value; a number of at most 10 digits within its
// option's range; a bot nick the hub accepts; a host function's name; the
// first wrong pair refuses the whole line, and later pairs override
// earlier ones. The model knows every option of the hub's table, and no
// more: each run first requires the usage's synopsis to name exactly the
// options the model knows, so a row added to the table without its model
// fails at the corpus replay.
#include "fuzz_check.h"
#include "host_interface.h"
#include "hub_options.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Turns the fuzzer's bytes into at most 24 command-line words, gives them to both ParseHubOptions
// and Model, and aborts when the two disagree. They must agree on whether the line is taken and,
// if it is, on the options compared by Same. The table of number ranges serves both sides: the
// model checks values against it, and the generator draws option names and values near the ends
// from it. Both results start as a default HubOptions, so options that the line leaves out must
// keep their defaults.
struct NumberRange {
    const char* name;
    unsigned long low, high;
};

const NumberRange NUMBERS[] = {
    {"--port", 0, 65535},
    {"--max-message", 256, 64ul * 1024 * 1024},
    {"--max-queue", 65536, 256ul * 1024 * 1024},
    {"--max-queued-total", 1024ul * 1024, 1024ul * 1024 * 1024},
    {"--max-lag", 1, 3600},
    {"--login-timeout", 1, 3600},
    {"--max-clients", 1, 1023},
    {"--max-per-address", 1, 1023},
};
const char* const TEXTS[] = {"--plugin", "--address", "--bot", "--withhold"};

bool ModelNumber(const std::string& text, const NumberRange& range, unsigned long& value)
{
    // Digits only, so "-1", "+5" and " 5" are refused. Leading zeros count towards the length:
    // "0000000080" is 80, but one more zero is refused.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    unsigned long long parsed = 0;
    for (char digit : text)
        parsed = parsed * 10 + static_cast<unsigned>(digit - '0');
    value = static_cast<unsigned long>(parsed);
    // Compares the wide number, not value: where unsigned long has 32 bits, 4294967297 would be
    // stored as 1 and wrongly pass for --max-lag.
    return parsed >= range.low && parsed <= range.high;
}

bool ModelNick(const std::string& nick)
{
    if (nick.empty() || nick.size() > 43)
        return false;
    for (char c : nick)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view(" $|<>").find(c) != std::string_view::npos)
            return false;
    return true;
}

bool IsHostFunction(const std::string& name)
{
    for (const char* host : HOST_FUNCTION_NAMES)
        if (name == host)
            return true;
    return false;
}

// What the words should give: false for a refusal; else the options.
bool Model(const std::vector<std::string>& words, HubOptions& o)
{
    for (std::size_t i = 0; i < words.size(); i += 2) {
        if (i + 1 >= words.size())
            return false;
        const std::string& option = words[i];
        const std::string& value = words[i + 1];
        const NumberRange* range = nullptr;
        for (const NumberRange& each : NUMBERS)
            if (option == each.name)
                range = &each;
        unsigned long number = 0;
        if (range) {
            if (!ModelNumber(value, *range, number))
                return false;
            if (option == "--port")
                o.port = static_cast<uint16_t>(number);
            else if (option == "--max-message")
                o.maxMessageSize = number;
            else if (option == "--max-queue")
                o.maxQueue = number;
            else if (option == "--max-queued-total")
                o.maxQueuedTotal = number;
            else if (option == "--max-lag")
                o.maxLagSeconds = number;
            else if (option == "--login-timeout")
                o.loginTimeoutSeconds = number;
            else if (option == "--max-clients")
                o.maxClients = number;
            else
                o.maxPerAddress = number;
        } else if (option == "--plugin") {
            o.pluginPath = value;
        } else if (option == "--address") {
            o.address = value;
        } else if (option == "--bot") {
            if (!ModelNick(value))
                return false;
            o.botNick = value;
        } else if (option == "--withhold") {
            if (!IsHostFunction(value))
                return false;
            o.withheldFunctions.push_back(value);
        } else {
            return false;
        }
    }
    return true;
}

bool Same(const HubOptions& a, const HubOptions& b)
{
    return a.address == b.address && a.port == b.port && a.botNick == b.botNick && a.pluginPath == b.pluginPath &&
           a.maxMessageSize == b.maxMessageSize && a.maxQueue == b.maxQueue && a.maxQueuedTotal == b.maxQueuedTotal &&
           a.maxLagSeconds == b.maxLagSeconds && a.loginTimeoutSeconds == b.loginTimeoutSeconds &&
           a.maxClients == b.maxClients && a.maxPerAddress == b.maxPerAddress &&
           a.withheldFunctions == b.withheldFunctions;
}

// The options the usage's synopsis names ("[--name VALUE]"), in its order.
std::vector<std::string> SynopsisOptions()
{
    const std::string usage = HubUsage();
    std::vector<std::string> names;
    for (std::size_t at = usage.find("[--"); at != std::string::npos; at = usage.find("[--", at + 1))
        names.push_back(usage.substr(at + 1, usage.find(' ', at) - at - 1));
    return names;
}

// Whether the model knows exactly the hub's options, each once.
bool ModelKnowsEveryOption()
{
    std::vector<std::string> known;
    for (const NumberRange& range : NUMBERS)
        known.emplace_back(range.name);
    for (const char* text : TEXTS)
        known.emplace_back(text);
    std::vector<std::string> named = SynopsisOptions();
    std::sort(known.begin(), known.end());
    std::sort(named.begin(), named.end());
    return !named.empty() && named == known;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool MODEL_KNOWS_EVERY_OPTION = ModelKnowsEveryOption();
    FUZZ_CHECK(MODEL_KNOWS_EVERY_OPTION);
    FuzzedDataProvider input(data, size);
    std::vector<std::string> words;
    while (input.remaining_bytes() > 0 && words.size() < 24) {
        // Option names and numbers often, so that the values and the ends
        // of the ranges are reached; any text otherwise (the words are C
        // strings: a NUL ends one).
        switch (input.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
            words.emplace_back(NUMBERS[input.ConsumeIntegralInRange<std::size_t>(0, std::size(NUMBERS) - 1)].name);
            break;
        case 1:
            words.emplace_back(TEXTS[input.ConsumeIntegralInRange<std::size_t>(0, std::size(TEXTS) - 1)]);
            break;
        case 2:
            words.push_back(std::to_string(input.ConsumeIntegral<uint32_t>()));
            break;
        case 3:
            words.emplace_back(HOST_FUNCTION_NAMES[input.ConsumeIntegralInRange<int>(0, HOST_FUNCTION_COUNT - 1)]);
            break;
        case 4: {
            // Next to an end of some option's range.
            const NumberRange& range = NUMBERS[input.ConsumeIntegralInRange<std::size_t>(0, std::size(NUMBERS) - 1)];
            const long long end = input.ConsumeBool() ? range.low : range.high;
            words.push_back(std::to_string(end + input.ConsumeIntegralInRange<int>(-1, 1)));
            break;
        }
        default: {
            std::string word = input.ConsumeRandomLengthString(24);
            words.push_back(word.substr(0, word.find('\0')));
            break;
        }
        }
    }

    HubOptions expected;
    const bool expectTaken = Model(words, expected);

    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    HubOptions options;
    std::string error;
    const bool taken = ParseHubOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
    FUZZ_CHECK(taken == expectTaken);
    FUZZ_CHECK(error.empty() == taken);
    if (taken)
        FUZZ_CHECK(Same(options, expected));
    return 0;
}
