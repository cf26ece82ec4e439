// What the load tests share about the hub they run: its command line, its
// trigger folder, its figures through the console line "stats", and its log's end.
#pragma once

#include "hub_process.h"
#include "load_plan.h"

#include <string>
#include <vector>

// The hub's command line: the real plug-in, a free port, any number of
// connections from one address, and these options.
std::vector<std::string> HubArguments(const std::vector<std::string>& options);

// The end of the hub's log, where a failure shows; the whole log of a run
// is thousands of lines.
std::string LogTail(HubProcess& hub);

struct HubStats {
    bool valid = false;  // a stats line came, with every heap walked
    unsigned clients = 0;
    unsigned long bytes = 0;
    unsigned long blocks = 0;
};

// The hub's answer to the console line "stats".
HubStats AskHubStats(HubProcess& hub);

// Writes each trigger into .\Plugins\Lumbrels\ with that description.
bool WriteTriggerFolder(const std::vector<LoadTrigger>& triggers, const std::string& description = "load test trigger");
