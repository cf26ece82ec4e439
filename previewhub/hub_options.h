// The hub's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct HubOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 4111;
    std::string botNick = "Bot";
    std::string pluginPath = ".\\Plugins\\Lumbrel.dll";
    std::size_t maxMessageSize = 65536;
    std::size_t maxQueue = 8 * 1024 * 1024;
    std::size_t maxQueuedTotal = 256 * 1024 * 1024;
    unsigned long maxLagSeconds = 30;
    unsigned long loginTimeoutSeconds = 30;
    unsigned long maxClients = 1023;
    std::vector<std::string> withheldFunctions;
};

// Fills options from the arguments after the program name; false with a
// reason in error for an unknown option or a bad value.
bool ParseHubOptions(int count, char** arguments, HubOptions& options, std::string& error);

extern const char* const HUB_USAGE;
