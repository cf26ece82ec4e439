// The preview hub's broadcast: one client chats as fast as it can and every
// client gets each line, timed against a bare select() loop that relays the
// same bytes (select_floor.exe), with the same clients under the same Wine.
#pragma once

#include "bench_timing.h"

#include <vector>

// Rows for 100 and 500 listening clients (quick: 100 only, fewer lines).
bool BenchBroadcast(bool quick, std::vector<BenchRow>& rows);
