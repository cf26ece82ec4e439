// The benchmark: each scenario timed against its floor, the bare cost of the
// same work without our code, in the same run. Prints one table.
//   lumbrel_bench [--quick]
// --quick runs small sizes and few repetitions, to show that it still works.
#include "bench_host.h"
#include "bench_timing.h"
#include "plugin_bench.h"
#include "scratch_directory.h"
#include "trigger_set.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct PluginSize {
    std::size_t triggers;
    int startRepetitions;
    int replyRepetitions;
};

bool BenchPlugin(const PluginSize& size, int callsPerSample, const LoadedPlugin& plugin,
                 std::vector<BenchRow>& rows)
{
    ScratchDirectory scratch;
    if (!scratch.Created()) {
        std::fprintf(stderr, "no scratch folder\n");
        return false;
    }
    TriggerSet set;
    if (!WriteTriggerSet(size.triggers, set)) {
        std::fprintf(stderr, "could not write %zu trigger files\n", size.triggers);
        return false;
    }
    std::printf("# plug-in, N=%zu ...\n", size.triggers);
    std::fflush(stdout);
    return BenchPluginStart(plugin, set, size.startRepetitions, rows) &&
           BenchReplies(plugin, set, size.replyRepetitions, callsPerSample, rows);
}

}  // namespace

int main(int argc, char** argv)
{
    bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    if (argc > 2 || (argc == 2 && !quick)) {
        std::fprintf(stderr, "usage: lumbrel_bench [--quick]\n");
        return 2;
    }

    LoadedPlugin plugin;
    std::string failure = LoadPlugin(plugin);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }

    const std::vector<PluginSize> sizes =
        quick ? std::vector<PluginSize>{{100, 3, 3}}
              : std::vector<PluginSize>{{100, 21, 15}, {1000, 11, 15}, {10000, 7, 15}};
    const int callsPerSample = quick ? 500 : 5000;

    std::vector<BenchRow> rows;
    for (const PluginSize& size : sizes)
        if (!BenchPlugin(size, callsPerSample, plugin, rows))
            return 1;
    if (benchHost.uncalledFunctionCalled) {
        std::fprintf(stderr, "the plug-in called a host function it only binds\n");
        return 1;
    }

    PrintTable(rows);
    return 0;
}
