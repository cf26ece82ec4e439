// What the hub tells its operator on the console line "stats": how many
// clients it holds and how much heap memory is in use.
#pragma once

// Logs one "stats:" line with the client count and MeasureHeaps().
void LogHubStats();
