// The hub's command line from any words: a refusal says why; what is taken
// lies within each option's range, and written back out as a command line
// it parses to the same options.
#include "fuzz_check.h"
#include "host_interface.h"
#include "hub_options.h"
#include "nmdc_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace {

bool Parse(std::vector<std::string> words, HubOptions& options, std::string& error)
{
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    return ParseHubOptions(static_cast<int>(arguments.size()), arguments.data(), options, error);
}

std::vector<std::string> Written(const HubOptions& o)
{
    std::vector<std::string> words = {"--address",
                                      o.address,
                                      "--port",
                                      std::to_string(o.port),
                                      "--bot",
                                      o.botNick,
                                      "--plugin",
                                      o.pluginPath,
                                      "--max-message",
                                      std::to_string(o.maxMessageSize),
                                      "--max-queue",
                                      std::to_string(o.maxQueue),
                                      "--max-queued-total",
                                      std::to_string(o.maxQueuedTotal),
                                      "--max-lag",
                                      std::to_string(o.maxLagSeconds),
                                      "--login-timeout",
                                      std::to_string(o.loginTimeoutSeconds),
                                      "--max-clients",
                                      std::to_string(o.maxClients)};
    for (const std::string& name : o.withheldFunctions) {
        words.push_back("--withhold");
        words.push_back(name);
    }
    return words;
}

bool Same(const HubOptions& a, const HubOptions& b)
{
    return a.address == b.address && a.port == b.port && a.botNick == b.botNick && a.pluginPath == b.pluginPath &&
           a.maxMessageSize == b.maxMessageSize && a.maxQueue == b.maxQueue && a.maxQueuedTotal == b.maxQueuedTotal &&
           a.maxLagSeconds == b.maxLagSeconds && a.loginTimeoutSeconds == b.loginTimeoutSeconds &&
           a.maxClients == b.maxClients && a.withheldFunctions == b.withheldFunctions;
}

const char* const OPTION_NAMES[] = {"--port",    "--max-message",   "--max-queue",   "--max-queued-total",
                                    "--max-lag", "--login-timeout", "--max-clients", "--plugin",
                                    "--address", "--bot",           "--withhold"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<std::string> words;
    while (input.remaining_bytes() > 0 && words.size() < 24) {
        // Option names often, so that the values behind them are reached.
        if (input.ConsumeBool())
            words.emplace_back(OPTION_NAMES[input.ConsumeIntegralInRange<std::size_t>(0, std::size(OPTION_NAMES) - 1)]);
        else
            words.push_back(input.ConsumeRandomLengthString(24));
    }

    HubOptions options;
    std::string error;
    if (!Parse(words, options, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(error.empty());
    FUZZ_CHECK(words.size() % 2 == 0);
    FUZZ_CHECK(options.maxMessageSize >= 256 && options.maxMessageSize <= 64u * 1024 * 1024);
    FUZZ_CHECK(options.maxQueue >= 65536 && options.maxQueue <= 256u * 1024 * 1024);
    FUZZ_CHECK(options.maxQueuedTotal >= 1024u * 1024 && options.maxQueuedTotal <= 1024u * 1024 * 1024);
    FUZZ_CHECK(options.maxLagSeconds >= 1 && options.maxLagSeconds <= 3600);
    FUZZ_CHECK(options.loginTimeoutSeconds >= 1 && options.loginTimeoutSeconds <= 3600);
    FUZZ_CHECK(options.maxClients >= 1 && options.maxClients <= 1023);
    FUZZ_CHECK(IsAcceptableNick(options.botNick));
    for (const std::string& name : options.withheldFunctions) {
        bool known = false;
        for (const char* host : HOST_FUNCTION_NAMES)
            known = known || name == host;
        FUZZ_CHECK(known);
    }

    HubOptions again;
    FUZZ_CHECK(Parse(Written(options), again, error));
    FUZZ_CHECK(Same(options, again));
    return 0;
}
