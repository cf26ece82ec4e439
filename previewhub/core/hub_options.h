// The hub's command line, and the settings it makes. One table of options
// (hub_options.cpp) gives the parser, the defaults and the usage text: an
// option is added there, with its field here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One select() set holds 1024 sockets, the listener among them.
constexpr unsigned long MOST_CLIENTS = 1023;

struct HubOptions {
    std::string address;
    uint16_t port;
    std::string botNick;
    std::string hubName = "Preview hub";  // no option sets it
    std::string pluginPath;
    std::size_t maxMessageSize;
    std::size_t maxQueue;        // per client, before it counts as behind
    std::size_t maxQueuedTotal;  // every byte held for clients, input and output
    unsigned long maxLagSeconds;
    unsigned long loginTimeoutSeconds;
    unsigned long maxClients;
    unsigned long maxPerAddress;
    std::vector<std::string> withheldFunctions;  // names the lookup answers with null

    // Every option at its default.
    HubOptions();
};

// Fills options from the arguments after the program name; false with a
// reason in error for an unknown option or a bad value.
bool ParseHubOptions(int count, char** arguments, HubOptions& options, std::string& error);

// The usage text, with the defaults.
std::string HubUsage();
