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

// What the plug-in frees at unload, as bare blocks: per trigger its head,
// body and composed texts.
struct HeldBlocks {
    // Four slots per trigger, so trigger i owns blocks 4 * i to 4 * i + 3; without a title the
    // last is null, which delete[] ignores.
    std::vector<char*> blocks;
    std::vector<bool> titled;
};

// The blocks of one trigger, allocated as the plug-in allocates them: the
// record's head and the body's room once the head is read, the composed
// help line and menu text once the body is. So they lie among what the walk
// of the folder allocated in between, not side by side in fresh memory.
char* AllocateHead(HeldBlocks& held)
{
    held.blocks.push_back(new char[TRIGGER_HEADER_SIZE + 3 * sizeof(int32_t)]);
    return held.blocks.back();
}

void AllocateTexts(HeldBlocks& held, const char* head, std::size_t bodySize)
{
    const auto& header = *reinterpret_cast<const TriggerHeader*>(head);
    const std::size_t title = TriggerFieldText(header.userCommandTitle).size();
    held.blocks.push_back(new char[bodySize + 1]);
    held.blocks.push_back(
        new char[TriggerFieldText(header.name).size() + TriggerFieldText(header.description).size() + 7]);
    held.blocks.push_back(title == 0 ? nullptr : new char[title + 64]);
    held.titled.push_back(title != 0);
}

// The floor of a start: list the folder as the plug-in does and open, size,
// read (the head, then 4095-byte chunks) and close every file, keeping each
// trigger's blocks as the plug-in keeps them. Returns the number of files
// read.
std::size_t ReadTriggerFolderBare(HeldBlocks& held)
{
    WIN32_FIND_DATAA entry;
    UniqueFindHandle listing(FindFirstFileA(TRIGGER_PATTERN, &entry));
    if (!listing.Valid())
        return 0;
    constexpr std::size_t folderLength = sizeof TRIGGER_FOLDER - 1;
    char path[folderLength + sizeof entry.cFileName];
    std::memcpy(path, TRIGGER_FOLDER, folderLength);
    char chunk[4096];
    std::size_t files = 0;
    do {
        std::size_t nameLength = strnlen(entry.cFileName, sizeof entry.cFileName - 1);
        std::memcpy(path + folderLength, entry.cFileName, nameLength);
        path[folderLength + nameLength] = '\0';
        UniqueHandle file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid())
            continue;
        DWORD sizeHigh = 0;
        const DWORD size = GetFileSize(file.Get(), &sizeHigh);
        char* head = AllocateHead(held);
        DWORD got = 0;
        if (!ReadFile(file.Get(), head, TRIGGER_HEADER_SIZE, &got, nullptr) || got != TRIGGER_HEADER_SIZE)
            return 0;
        std::size_t bodySize = 0;
        while (ReadFile(file.Get(), chunk, 4095, &got, nullptr) && got > 0)
            bodySize += got;
        if (bodySize + TRIGGER_HEADER_SIZE != size)
            return 0;
        AllocateTexts(held, head, bodySize);
        ++files;
    } while (FindNextFileA(listing.Get(), &entry));
    return files;
}

// The floor of an unload: the same unregister calls and frees.
void ReleaseHeldBlocksBare(HeldBlocks& held)
{
    for (std::size_t i = 0; i < held.titled.size(); ++i) {
        BenchUnregister(0);
        BenchUnregister(0);
        if (held.titled[i])
            BenchUnregister(0);
        for (std::size_t block = 4 * i; block < 4 * i + 4; ++block)
            delete[] held.blocks[block];
    }
    held.blocks.clear();
    held.titled.clear();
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

bool FloorStart(const TriggerSet& set, HeldBlocks& held, double& seconds)
{
    double start = Now();
    std::size_t files = ReadTriggerFolderBare(held);
    seconds = Now() - start;
    if (files != set.triggers.size() || held.titled.size() != files) {
        std::fprintf(stderr, "the bare loop read %zu of %zu files\n", files, set.triggers.size());
        return false;
    }
    return true;
}

double FloorStop(HeldBlocks& held)
{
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
        HeldBlocks held;
        if (!FloorStart(set, held, startSeconds)) {
            ReleaseHeldBlocksBare(held);
            return false;
        }
        double stopSeconds = FloorStop(held);
        if (record) {
            start.floor.push_back(startSeconds);
            stop.floor.push_back(stopSeconds);
        }
        return true;
    };
    auto ours = [&](bool record) {
        double startSeconds = 0, stopSeconds = 0;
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
    std::printf("# N=%s: heap in use after UnloadPlugin minus before InitPlugin: %lld bytes\n", count.c_str(),
                static_cast<long long>(after) - static_cast<long long>(before));

    rows.push_back(start);
    rows.push_back(stop);
    rows.push_back(memory);
    return true;
}
