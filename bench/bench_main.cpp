// The benchmark: each scenario timed against its floor, the bare cost of the
// same work without our code, in the same run. Prints one table.
//   lumbrel_bench [--quick]
// --quick runs small sizes and few repetitions, to show that it still works.
#include "bench_host.h"
#include "bench_timing.h"
#include "broadcast_bench.h"
#include "editor_bench.h"
#include "plugin_bench.h"
#include "scratch_directory.h"
#include "trigger_set.h"

#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// 1 MB in decimal: under this Wine a text of 1,048,000 bytes or more sent to
// another process's window (WM_SETTEXT, WM_GETTEXT) never arrives, and the
// window driver fills and reads the editor's form that way.
constexpr std::size_t EDITOR_BIG_BODY = 1000 * 1000;
constexpr std::size_t EDITOR_PASTE = 10 * 1000 * 1000;

struct PluginSize {
    std::size_t triggers;
    int startRepetitions;
    int replyRepetitions;
};

struct EditorSize {
    std::size_t body;
    double goal;
};

bool BenchPlugin(const PluginSize& size, int callsPerSample, const LoadedPlugin& plugin, std::vector<BenchRow>& rows)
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
    // --broadcast: the broadcast rows alone, at their full sizes.
    const bool broadcastOnly = argc > 1 && std::strcmp(argv[1], "--broadcast") == 0;
    if (argc > 2 || (argc == 2 && !quick && !broadcastOnly)) {
        std::fprintf(stderr, "usage: lumbrel_bench [--quick | --broadcast]\n");
        return 2;
    }
    if (broadcastOnly) {
        std::vector<BenchRow> rows;
        if (!BenchBroadcast(false, rows))
            return 1;
        PrintTable(rows);
        return 0;
    }

    // The bare forms get the same version 6 edit fields as the editor.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    LoadedPlugin plugin;
    std::string failure = LoadPlugin(plugin);
    if (!failure.empty()) {
        std::fprintf(stderr, "%s\n", failure.c_str());
        return 1;
    }

    const std::vector<PluginSize> sizes = quick
                                              ? std::vector<PluginSize>{{100, 3, 3}}
                                              : std::vector<PluginSize>{{100, 21, 15}, {1000, 11, 15}, {10000, 7, 15}};
    const int callsPerSample = quick ? 500 : 5000;
    const std::vector<EditorSize> editorSizes =
        quick ? std::vector<EditorSize>{{64 * 1024, 0}} : std::vector<EditorSize>{{EDITOR_BIG_BODY, 1.5}, {1024, 0}};
    const int editorRepetitions = quick ? 2 : 7;

    std::vector<BenchRow> rows;
    for (const PluginSize& size : sizes)
        if (!BenchPlugin(size, callsPerSample, plugin, rows))
            return 1;
    if (benchHost.uncalledFunctionCalled) {
        std::fprintf(stderr, "the plug-in called a host function it only binds\n");
        return 1;
    }

    std::printf("# editor ...\n");
    std::fflush(stdout);
    for (const EditorSize& size : editorSizes)
        if (!BenchEditor(size.body, editorRepetitions, size.goal, rows))
            return 1;
    // A paste of 10 MB takes the edit field itself seconds: fewer rounds.
    if (!BenchEditorPaste(quick ? 256 * 1024 : EDITOR_PASTE, quick ? 2 : 3, 0, rows))
        return 1;
    if (!BenchEditorPieces(editorRepetitions, rows))
        return 1;
    if (!BenchBroadcast(quick, rows))
        return 1;

    PrintTable(rows);
    std::printf("# Each figure is the median of reps runs after one warm-up of each side; the floor and ours\n"
                "# take turns at going first. After the warm-up every file read comes from the cache (warm).\n"
                "# Spread: (slowest - fastest) / median. Replies: the time of one call, from batches of %d.\n",
                callsPerSample);
    return 0;
}
