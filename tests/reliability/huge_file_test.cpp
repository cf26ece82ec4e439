// Trigger files far larger than their text, through the real Lumbrel.dll:
// sparse files of hundreds of megabytes up to past 4 GB, zeros but for a
// few bytes of text. Each is registered and answers with its exact text,
// and the plug-in holds what the texts need, not what the files measure.
#include "reliability_run.h"
#include "trigger_prediction.h"

#include "heap_usage.h"
#include "scratch_directory.h"
#include "sparse_file.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

constexpr unsigned long long MB = 1 << 20;
constexpr int32_t CALLER = 3;

TEST(HugeTriggerFiles, AreRegisteredAndHeldByTheirText)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());

    struct Case {
        const char* word;
        unsigned long long size;
        bool longRunOnly;
    } cases[] = {
        {"h400", 400 * MB, false},
        {"h700", 700 * MB, false},
        {"h1024", 1024 * MB, false},
        {"h5120", 5120 * MB, true},  // past 32 bits; about a second per gigabyte under Wine
    };
    std::vector<const Case*> written;
    unsigned long long totalSize = 0;
    for (const Case& c : cases) {
        if (c.longRunOnly && !LongRun())
            continue;
        std::string path = std::string("Plugins\\Lumbrels\\") + c.word + ".trig";
        std::string head = RawTrigger(c.word, "mostly zeros", "Huge", "");
        ASSERT_TRUE(WriteSparseFile(path, c.size, {{0, head}, {head.size(), std::string("text of ") + c.word}}))
            << path;
        written.push_back(&c);
        totalSize += c.size;
    }
    ASSERT_TRUE(WriteTrigger("Plugins\\Lumbrels\\small.trig", "small", "about", "", "small text"));

    TestHostConfig config;
    config.nicks = {{0, "Hub"}, {CALLER, "alice"}};
    TestHost host(config);
    ASSERT_EQ(host.Load(), "");
    const HeapFigures before = MeasureHeaps();
    DWORD startTicks = GetTickCount();
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    DWORD elapsed = GetTickCount() - startTicks;
    const HeapFigures after = MeasureHeaps();
    long long held = static_cast<long long>(after.bytes) - static_cast<long long>(before.bytes);
    std::printf("[ HugeTriggerFiles ] %zu files of %llu MB in all, and a small one: InitPlugin took %lu ms; "
                "heap in use grew by %lld bytes (the test host's call records included)\n",
                written.size(), totalSize / MB, static_cast<unsigned long>(elapsed), held);
    std::fflush(stdout);
    // A record, its texts and the host's copies of them are a few hundred
    // bytes per trigger; the room of one file's size would be hundreds of
    // megabytes.
    EXPECT_LT(held, 256 * 1024);

    for (const Case* c : written) {
        int32_t id = host.CommandIdOf(c->word);
        ASSERT_NE(id, NO_REGISTRATION) << c->word << " was not registered: " << Describe(host.Calls());
        host.ClearCalls();
        ASSERT_TRUE(host.Issue(id, CALLER, 0));
        std::vector<HostCall> sent = host.CallsOf(HostCallKind::SendTo);
        ASSERT_EQ(sent.size(), 1u) << c->word;
        EXPECT_EQ(sent[0].text, PredictedPublicReply("Hub", std::string("text of ") + c->word));
    }
    EXPECT_NE(host.CommandIdOf("small"), NO_REGISTRATION);
    host.Unload();
    EXPECT_TRUE(host.Held().empty());
}

}  // namespace
