#include "load_hub.h"

#include "scratch_directory.h"
#include "trigger_file.h"

#include <cstdio>

std::vector<std::string> HubArguments(const std::vector<std::string>& options)
{
    // Hundreds of test clients come from 127.0.0.1.
    std::vector<std::string> arguments = {"--plugin", WindowsPath(LUMBREL_DLL), "--port",
                                          "0",        "--max-per-address",      "1023"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

std::string LogTail(HubProcess& hub)
{
    constexpr std::size_t SHOWN = 4000;
    const std::string log = HubLogText(hub);
    return log.size() > SHOWN ? "...\n" + log.substr(log.size() - SHOWN) : log;
}

HubStats AskHubStats(HubProcess& hub)
{
    HubStats stats;
    // The log's length before asking: the wait and the search start there, so an earlier stats
    // answer is not taken for this one.
    const std::size_t from = HubLogText(hub).size();
    // " not)" ends the stats line, so once it shows, the figures before it are in the log too.
    if (!SendConsoleLine(hub, "stats") || !WaitForLog(hub, " not)", 15000, from))
        return stats;
    const std::string log = HubLogText(hub);
    int walked = 0;
    // Starts at -1, so only a count of 0 read from the line passes as every heap walked.
    int unwalked = -1;
    stats.valid = std::sscanf(log.c_str() + log.find("stats: ", from),
                              "stats: %u client(s); heap in use: %lu bytes in %lu blocks (%d heap(s) walked, %d not)",
                              &stats.clients, &stats.bytes, &stats.blocks, &walked, &unwalked) == 5 &&
                  walked > 0 && unwalked == 0;
    return stats;
}

bool WriteTriggerFolder(const std::vector<LoadTrigger>& triggers, const std::string& description)
{
    if (!MakeDirectory("Plugins") || !MakeDirectory("Plugins\\Lumbrels"))
        return false;
    // The first failure ends the loop and leaves the files already written.
    for (const LoadTrigger& trigger : triggers) {
        TriggerHeader header{};
        SetTriggerFieldText(header.name, trigger.name);
        SetTriggerFieldText(header.description, description);
        SetTriggerFieldText(header.userCommandTitle, trigger.title);
        const std::string path = "Plugins\\Lumbrels\\" + trigger.name + ".trig";
        if (WriteTriggerFile(path.c_str(), header, trigger.body) != WriteTriggerResult::Success)
            return false;
    }
    return true;
}
