// What the hub tells its operator on the console line "stats": how many
// clients it holds and how much heap memory is in use.
#pragma once

#include "hub_state.h"

// Logs one "stats:" line with the client count and MeasureHeaps().
void LogHubStats(const HubState& hub);
