// A hub that loads and unloads the plug-in again and again: a thousand
// (ten thousand in the long run) LoadLibrary, InitPlugin, UnloadPlugin and
// FreeLibrary cycles in one process leave its memory and handles where
// they were.
#include "process_usage.h"
#include "reliability_run.h"

#include "scratch_directory.h"
#include "test_host.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t CALLER = 3;
const std::string FOLDER = "Plugins\\Lumbrels\\";

// The trigger folder of every cycle: triggers with and without a menu
// entry, a large one, and files the plug-in skips.
bool WriteFolder()
{
    if (!MakeTriggerFolder())
        return false;
    for (int n = 0; n < 12; ++n) {
        std::string word = "t";
        word += std::to_string(n);
        std::string body(n == 0 ? 50000 : 20 * n, static_cast<char>('a' + n));
        if (!WriteTrigger(FOLDER + word + ".trig", word, "about", n % 2 ? "Menu" : "", body))
            return false;
    }
    return WriteBytesToFile(FOLDER + "short.trig", std::string(500, 'x')) &&
           WriteBytesToFile(FOLDER + "empty.trig", "") && MakeDirectory(FOLDER + "folder.trig");
}

// One cycle as a hub does it; false (with a failure) when something in it
// went wrong.
bool Cycle()
{
    TestHostConfig config;
    config.nicks = {{0, "Hub"}, {CALLER, "alice"}};
    TestHost host(config);
    std::string failure = host.Load();
    if (!failure.empty()) {
        ADD_FAILURE() << failure;
        return false;
    }
    const char* name = host.Init();
    if (!name || std::string(name) != "Brannock 0.1 by Odrin") {
        ADD_FAILURE() << "InitPlugin gave " << (name ? name : "null");
        return false;
    }
    std::size_t registered = host.Held().size();
    for (uint8_t privateFlag : {0, 1})
        for (const char* word : {"t0", "t5"})
            host.Issue(host.CommandIdOf(word), CALLER, privateFlag);
    std::size_t sent = host.CallsOf(HostCallKind::SendTo).size();
    host.Unload();
    if (registered != 30 || sent != 4 || !host.Held().empty()) {
        ADD_FAILURE() << registered << " registrations (30 expected), " << sent << " replies (4 expected), "
                      << host.Held().size() << " left after unload";
        return false;
    }
    return true;
}

// Every file and the folder itself open without sharing: nothing of the
// plug-in's still holds one of them.
void ExpectNothingHeldOpen()
{
    WIN32_FIND_DATAA entry;
    UniqueFindHandle listing(FindFirstFileA((FOLDER + "*").c_str(), &entry));
    ASSERT_TRUE(listing.Valid());
    int files = 0;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        ++files;
        UniqueHandle file(CreateFileA((FOLDER + entry.cFileName).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        EXPECT_TRUE(file.Valid()) << entry.cFileName << " is still held open (error " << GetLastError() << ")";
    } while (FindNextFileA(listing.Get(), &entry));
    listing.Reset();
    EXPECT_EQ(files, 14);
    UniqueHandle folder(
        CreateFileA(FOLDER.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    EXPECT_TRUE(folder.Valid()) << "the trigger folder is still held open (error " << GetLastError() << ")";
}

// Runs cycles after a few to warm up, printing the growth as it goes, and
// checks that nothing grew beyond a small bound that does not depend on
// the number of cycles.
void ExpectLevelOver(const char* what, int cycles, bool (*cycle)())
{
    const int warmUp = 20;
    for (int n = 0; n < warmUp; ++n)
        ASSERT_TRUE(cycle()) << what << ", warm-up cycle " << n;

    const ProcessUsage before = MeasureProcessUsage();
    std::printf("[ LongUse ] %s, after %d warm-up cycles: %s\n", what, warmUp, Figures(before).c_str());
    ProcessUsage now = before;
    DWORD startTicks = GetTickCount();
    for (int n = 1; n <= cycles; ++n) {
        ASSERT_TRUE(cycle()) << what << ", cycle " << n;
        if (n % (cycles / 5) == 0) {
            now = MeasureProcessUsage();
            std::printf("[ LongUse ] %s, %5d cycles: %s\n", what, n, Growth(before, now).c_str());
        }
    }
    std::printf("[ LongUse ] %s: %d cycles in %lu ms; at the end: %s\n", what, cycles,
                static_cast<unsigned long>(GetTickCount() - startTicks), Figures(now).c_str());
    std::fflush(stdout);

    // A leak of a block, a handle or a TLS slot per cycle would be a
    // thousand of them; these bounds leave room only for the heap's and
    // Wine's own ups and downs.
    auto grown = [](std::size_t from, std::size_t to) {
        return static_cast<long long>(to) - static_cast<long long>(from);
    };
    EXPECT_LE(grown(before.heapBusyBytes, now.heapBusyBytes), 64 * 1024) << Growth(before, now);
    EXPECT_LE(grown(before.committedPrivate, now.committedPrivate), 2 * 1024 * 1024) << Growth(before, now);
    EXPECT_LE(grown(before.handleSlot, now.handleSlot), 8) << Growth(before, now);
    EXPECT_LE(grown(before.tlsSlot, now.tlsSlot), 2) << Growth(before, now);
}

// LoadLibrary and FreeLibrary alone, as a host does that looks into a
// plug-in folder for the exports.
bool LoadAndFree()
{
    TestHost host;
    std::string failure = host.Load();
    if (!failure.empty())
        ADD_FAILURE() << failure;
    return failure.empty();
}

TEST(LongUse, LoadCyclesKeepMemoryAndHandlesLevel)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(WriteFolder());
    ExpectLevelOver("load, init, unload, free", Scaled(1000, 10000), Cycle);
    ExpectNothingHeldOpen();
}

TEST(LongUse, LoadingWithoutInitKeepsMemoryAndHandlesLevel)
{
    ExpectLevelOver("load, free", Scaled(1000, 10000), LoadAndFree);
}

}  // namespace
