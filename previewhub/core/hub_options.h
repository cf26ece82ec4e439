// The hub's command line, and the settings it makes: the one place their
// defaults are written (the usage text is built from them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One select() set holds 1024 sockets, the listener among them.
constexpr unsigned long MOST_CLIENTS = 1023;

struct HubOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 4111;
    std::string botNick = "Bot";
    std::string hubName = "Preview hub";
    std::string pluginPath = ".\\Plugins\\Lumbrel.dll";
    std::size_t maxMessageSize = 65536;
    std::size_t maxQueue = 8 * 1024 * 1024;          // per client, before it counts as behind
    std::size_t maxQueuedTotal = 256 * 1024 * 1024;  // every byte held for clients, input and output
    unsigned long maxLagSeconds = 30;
    unsigned long loginTimeoutSeconds = 30;
    unsigned long maxClients = MOST_CLIENTS;
    std::vector<std::string> withheldFunctions;  // names the lookup answers with null
};

// Fills options from the arguments after the program name; false with a
// reason in error for an unknown option or a bad value.
bool ParseHubOptions(int count, char** arguments, HubOptions& options, std::string& error);

// The usage text, with the defaults of HubOptions.
std::string HubUsage();
