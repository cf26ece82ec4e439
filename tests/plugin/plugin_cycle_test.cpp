// The real Lumbrel.dll released and started again a hundred times, as a
// host that reloads the plug-in does: each start after UnloadPlugin looks
// every host function up and registers every trigger once, exactly as the
// first start did, the host holds nothing after each release, and the
// cycles keep no memory.
#include "plugin_fixture.h"

#include "heap_usage.h"

#include <set>

namespace {

// Each call's kind and texts, the ids left out: every start gets new ones.
std::vector<std::string> Asked(const std::vector<HostCall>& calls)
{
    std::vector<std::string> asked;
    for (const HostCall& call : calls)
        asked.push_back(std::string(HostCallKindName(call.kind)) + " [" + call.language + "] [" + call.text + "]");
    return asked;
}

TEST_F(PluginTest, AHundredReleasesAndStartsEachStartLikeTheFirstAndNoMemoryKept)
{
    TestHostConfig config;
    config.nicks = {{0, "Bot"}, {7, "alice"}};
    host.Configure(config);
    StartWith({{"rules.trig", "rules", "Shows the rules", "Rules", "Be nice."},
               {"faq.trig", "faq", "Questions", "", "Read the topic."},
               {"cafe.trig", "cafe", "Coffee", "Cafe", "From eight."}});
    const std::vector<std::string> firstLookups = host.Lookups();
    const std::vector<std::string> firstStart = Asked(host.Calls());
    ASSERT_EQ(firstLookups.size(), static_cast<std::size_t>(HOST_FUNCTION_COUNT));
    ASSERT_EQ(host.Held().size(), 8u);

    std::size_t heldAfterTen = 0;
    for (int cycle = 1; cycle <= 100; ++cycle) {
        host.ClearCalls();
        host.ClearLookups();
        host.Unload();
        ASSERT_TRUE(host.Held().empty()) << "cycle " << cycle << ": " << host.Held().size() << " still held";
        for (const HostCall& call : host.Calls())
            ASSERT_TRUE(call.knownRegistration && call.heldTextsIntact)
                << "cycle " << cycle << ": " << Describe({call});
        ASSERT_EQ(host.Calls().size(), 8u) << "cycle " << cycle;

        host.ClearCalls();
        ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin") << "cycle " << cycle;
        ASSERT_EQ(host.Lookups(), firstLookups) << "cycle " << cycle;
        ASSERT_EQ(Asked(host.Calls()), firstStart) << "cycle " << cycle;
        std::set<std::string> words;
        for (const HeldRegistration& held : host.Held())
            if (held.kind == HostCallKind::RegisterCommand) {
                ASSERT_TRUE(words.insert(held.text).second) << "cycle " << cycle << ": !" << held.text << " twice";
            }
        ASSERT_EQ(host.Held().size(), 8u) << "cycle " << cycle;

        host.ClearCalls();
        ASSERT_TRUE(host.Issue(host.CommandIdOf("cafe"), 7, 0)) << "cycle " << cycle;
        const std::vector<HostCall> sent = host.CallsOf(HostCallKind::SendTo);
        ASSERT_EQ(sent.size(), 1u) << "cycle " << cycle;
        ASSERT_EQ(sent[0].text, "<Bot> From eight.|") << "cycle " << cycle;

        host.ClearCalls();
        if (cycle == 10)
            heldAfterTen = MeasureHeaps().bytes;
    }
    // Ninety more cycles: a record, text or index kept from each release
    // would be hundreds of bytes a cycle; the heap's own bookkeeping may
    // move by a few.
    const std::size_t heldAfterHundred = MeasureHeaps().bytes;
    EXPECT_LE(heldAfterHundred, heldAfterTen + 1024) << "held after 10 cycles: " << heldAfterTen << " bytes";
    host.Unload();
    EXPECT_TRUE(host.Held().empty());
}

}  // namespace
