// The plug-in's scenarios. Each adds its rows to the table and returns false,
// with a line on stderr, when the plug-in did not do the work it is timed on.
#pragma once

#include "bench_host.h"
#include "bench_timing.h"
#include "trigger_set.h"

#include <vector>

// InitPlugin and UnloadPlugin over the folder of set, against a bare read of
// the same files and the same unregistering and freeing; then the memory the
// loaded plug-in keeps against the bytes it holds.
bool BenchPluginStart(const LoadedPlugin& plugin, const TriggerSet& set, int repetitions, std::vector<BenchRow>& rows);

// One OnTriggerCommand for the first, middle and last command registered,
// public and private, against building the same reply and one SendTo. Each
// sample times callsPerSample calls and is divided by that count.
bool BenchReplies(const LoadedPlugin& plugin, const TriggerSet& set, int repetitions, int callsPerSample,
                  std::vector<BenchRow>& rows);
