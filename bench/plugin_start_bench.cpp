/*
 * Times the plug-in's start and unload against bare loops that do the same file reads, unregister
 * calls and frees, then weighs the memory it keeps. BenchPluginStart hands RunInterleaved two
 * callbacks: the floor reads the folder and then frees prepared blocks, ours runs init and then
 * unload. The counts in the shared benchHost and the number of files read are checked after the
 * clock stops, so a side that did less work ends the run instead of looking fast. The trigger
 * files must be in the folder beforehand.
 */
#include "heap_usage.h"
#include "plugin_bench.h"
#include "trigger_file.h"
#include "trigger_folder.h"
#include "win32_handles.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The bare loop lists the folder in the plain 8-bit way.
constexpr char TRIGGER_PATTERN[] = TRIGGER_FOLDER_TEXT "*.trig";

// The floor of a start: list the folder as the plug-in does and open, size,
// read (the head, then 4095-byte chunks) and close every file. Returns the
// number of files read.
std::size_t ReadTriggerFolderBare()
{
    WIN32_FIND_DATAA entry;
    UniqueFindHandle listing(FindFirstFileA(TRIGGER_PATTERN, &entry));
    if (!listing.Valid())
        return 0;
    constexpr std::size_t folderLength = sizeof TRIGGER_FOLDER - 1;
    // Holds the folder and the longest name an entry can carry; the size of cFileName already
    // counts the terminator.
    char path[folderLength + sizeof entry.cFileName];
    std::memcpy(path, TRIGGER_FOLDER, folderLength);
    char head[768];
    char chunk[4096];
    std::size_t files = 0;
    do {
        std::size_t nameLength = strnlen(entry.cFileName, sizeof entry.cFileName - 1);
        std::memcpy(path + folderLength, entry.cFileName, nameLength);
        path[folderLength + nameLength] = '\0';
        UniqueHandle file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        // In a do-while, continue still runs FindNextFileA, so a file that does not open, or below
        // is shorter than the 768-byte head, is passed over uncounted and FloorStart reports the
        // shortfall.
        if (!file.Valid())
            continue;
        DWORD sizeHigh = 0;
        GetFileSize(file.Get(), &sizeHigh);
        DWORD got = 0;
        if (!ReadFile(file.Get(), head, sizeof head, &got, nullptr) || got != sizeof head)
            continue;
        // Ends at the read that gets 0 bytes: with 8192 bytes left after the head, the reads get
        // 4095, 4095, 2 and 0.
        while (ReadFile(file.Get(), chunk, 4095, &got, nullptr) && got > 0) {
        }
        ++files;
    } while (FindNextFileA(listing.Get(), &entry));
    return files;
}

// What the plug-in frees at unload, as bare blocks: per trigger its head,
// body and composed texts.
struct HeldBlocks {
    // Four slots per trigger, so trigger i owns blocks 4 * i to 4 * i + 3; without a title the
    // last is null, which delete[] ignores.
    std::vector<char*> blocks;
    std::vector<bool> titled;
};

void AllocateHeldBlocks(const TriggerSet& set, HeldBlocks& held)
{
    held.blocks.clear();
    held.titled.clear();
    for (const BenchTrigger& trigger : set.triggers) {
        held.blocks.push_back(new char[TRIGGER_HEADER_SIZE + 3 * sizeof(int32_t)]);
        held.blocks.push_back(new char[trigger.body.size() + 1]);
        // The 7 is "!", three tabs, "-", a tab and the terminator: "t0" with its 32-byte
        // description takes 41 bytes.
        held.blocks.push_back(new char[trigger.name.size() + trigger.description.size() + 7]);
        held.blocks.push_back(trigger.title.empty() ? nullptr : new char[trigger.title.size() + 64]);
        held.titled.push_back(!trigger.title.empty());
    }
}

// The floor of an unload: the same unregister calls and frees.
void ReleaseHeldBlocksBare(HeldBlocks& held)
{
    for (std::size_t i = 0; i < held.titled.size(); ++i) {
        // Two calls per trigger and a third for a titled one, the number Stop expects: 10
        // triggers, 5 of them titled, make 25.
        BenchUnregister(0);
        BenchUnregister(0);
        if (held.titled[i])
            BenchUnregister(0);
        for (std::size_t block = 4 * i; block < 4 * i + 4; ++block)
            delete[] held.blocks[block];
    }
    held.blocks.clear();
}

bool Start(const LoadedPlugin& plugin, const TriggerSet& set, double& seconds)
{
    // Done before the clock starts, so that preparing the host is not charged to the plug-in.
    ResetBenchHost(set.triggers.size());
    double start = Now();
    const char* name = plugin.init(BenchHostLookup);
    seconds = Now() - start;
    if (!name || benchHost.commandIds.size() != set.triggers.size() || benchHost.helpStrings != set.triggers.size() ||
        benchHost.userCommands != set.titled) {
        std::fprintf(stderr, "InitPlugin registered %zu commands, %zu help lines, %zu user commands of %zu files\n",
                     benchHost.commandIds.size(), benchHost.helpStrings, benchHost.userCommands, set.triggers.size());
        return false;
    }
    return true;
}

// Relies on a successful Start just before it: the unregister count is compared as an exact total
// for one load.
bool Stop(const LoadedPlugin& plugin, const TriggerSet& set, double& seconds)
{
    double start = Now();
    plugin.unload();
    seconds = Now() - start;
    std::size_t expected = 2 * set.triggers.size() + set.titled;
    if (benchHost.unregistered != expected) {
        std::fprintf(stderr, "UnloadPlugin made %zu unregister calls, not %zu\n", benchHost.unregistered, expected);
        return false;
    }
    return true;
}

bool FloorStart(const TriggerSet& set, double& seconds)
{
    double start = Now();
    std::size_t files = ReadTriggerFolderBare();
    seconds = Now() - start;
    // Must match exactly, so a stray .trig file in the folder fails the run just as an unreadable
    // one does.
    if (files != set.triggers.size()) {
        std::fprintf(stderr, "the bare loop read %zu of %zu files\n", files, set.triggers.size());
        return false;
    }
    return true;
}

double FloorStop(const TriggerSet& set)
{
    HeldBlocks held;
    AllocateHeldBlocks(set, held);
    // Only the release is timed. The blocks are allocated before the clock starts, and held itself
    // is destroyed after the return value is computed.
    double start = Now();
    ReleaseHeldBlocksBare(held);
    return Now() - start;
}

}  // namespace

bool BenchPluginStart(const LoadedPlugin& plugin, const TriggerSet& set, int repetitions, std::vector<BenchRow>& rows)
{
    std::string count = std::to_string(set.triggers.size());
    // The start's goal is set for 10,000 files; smaller folders show the trend.
    BenchRow start{"plug-in start, N=" + count, Unit::Seconds, {}, {}, set.triggers.size() == 10000 ? 1.15 : 0};
    BenchRow stop{"plug-in unload, N=" + count, Unit::Seconds, {}, {}, 0};
    BenchRow memory{"memory kept, N=" + count, Unit::Bytes, {}, {}, 1.25};

    // The floor of the unload goes with the floor of the start, as ours do.
    auto floor = [&](bool record) {
        double startSeconds = 0;
        if (!FloorStart(set, startSeconds))
            return false;
        double stopSeconds = FloorStop(set);
        // A pass with record false does the same work and the same checks, but its times are
        // dropped.
        if (record) {
            start.floor.push_back(startSeconds);
            stop.floor.push_back(stopSeconds);
        }
        return true;
    };
    auto ours = [&](bool record) {
        double startSeconds = 0, stopSeconds = 0;
        // Stop runs only when Start succeeded, so unload is not timed on a partly registered
        // plug-in.
        if (!Start(plugin, set, startSeconds) || !Stop(plugin, set, stopSeconds))
            return false;
        if (record) {
            start.ours.push_back(startSeconds);
            stop.ours.push_back(stopSeconds);
        }
        return true;
    };
    if (!RunInterleaved(repetitions, floor, ours))
        return false;

    // The heap walks allocate nothing, and the host's lists are reserved
    // before the first: only the plug-in's allocations come between.
    ResetBenchHost(set.triggers.size());
    std::size_t before = MeasureHeaps().bytes;
    if (!plugin.init(BenchHostLookup))
        return false;
    std::size_t loaded = MeasureHeaps().bytes;
    plugin.unload();
    std::size_t after = MeasureHeaps().bytes;
    memory.ours.push_back(static_cast<double>(loaded - before));
    memory.floor.push_back(static_cast<double>(set.heldBytes));
    // Signed, because the heaps may end smaller than they began: 5000 bytes before and 4800 after
    // print -200. The figure is only printed and fails nothing.
    std::printf("# N=%s: heap in use after UnloadPlugin minus before InitPlugin: %lld bytes\n", count.c_str(),
                static_cast<long long>(after) - static_cast<long long>(before));

    // The rows are added together at the end, so a failed run leaves the caller's table as it was.
    rows.push_back(start);
    rows.push_back(stop);
    rows.push_back(memory);
    return true;
}
