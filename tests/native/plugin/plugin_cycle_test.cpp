// UnloadPlugin then InitPlugin, a hundred times, as a host that reloads the
// plug-in does: after each release the registry is empty and the host holds
// nothing; each start after it looks every host function up again and
// registers every trigger once, exactly as the first start did; and the
// cycles keep no memory.
#include "fake_host.h"
#include "memory_file.h"
#include "plugin_entry.h"
#include "triggerfolder_platform_stand_in.h"
#include "trigger_file_bytes.h"
#include "trigger_index.h"
#include "trigger_list.h"

#include <gtest/gtest.h>

#include <sanitizer/allocator_interface.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

constexpr const wchar_t* FOLDER = L".\\Plugins\\Lumbrels\\";
const std::string IN = ".\\Plugins\\Lumbrels\\";

// The registration calls with their texts, the ids left out: the host hands
// out new ids at each start.
Calls RegistrationsAsked()
{
    Calls asked;
    for (const std::string& call : fakeHost.calls)
        if (call.rfind("unregister", 0) != 0)
            asked.push_back(call.substr(0, call.rfind(" -> ")));
    return asked;
}

std::vector<int32_t> CommandIds()
{
    std::vector<int32_t> ids;
    for (const LiveRegistration& live : fakeHost.live)
        if (live.kind == Registered::Command)
            ids.push_back(live.id);
    return ids;
}

TEST(NativePluginCycle, AHundredReleasesAndStartsEachStartLikeTheFirstAndNoMemoryKept)
{
    ClearMemoryListings();
    MemoryListings()[FOLDER].entries = {{L"rules.trig"}, {L"faq.trig"}, {L"cafe.trig"}};
    MemoryFolder()[IN + "rules.trig"] = TriggerFileBytes("rules", "Shows the rules", "Rules", "Be nice.");
    MemoryFolder()[IN + "faq.trig"] = TriggerFileBytes("faq", "Questions", "", "Read the topic.");
    MemoryFolder()[IN + "cafe.trig"] = TriggerFileBytes("cafe", "Coffee", "Cafe", "From eight.");
    ResetFakeHost();
    ASSERT_STREQ(InitPlugin(FakeHostLookup), "Brannock 0.1 by Odrin");
    const Calls firstLookups = fakeHost.lookedUp;
    const Calls firstRegistrations = RegistrationsAsked();
    ASSERT_EQ(firstLookups.size(), 76u);
    ASSERT_EQ(fakeHost.live.size(), 8u);

    std::size_t heldAfterTen = 0;
    for (int cycle = 1; cycle <= 100; ++cycle) {
        const std::vector<int32_t> oldIds = CommandIds();
        UnloadPlugin();
        ASSERT_TRUE(fakeHost.live.empty()) << "cycle " << cycle << ": " << fakeHost.live.size() << " left";
        ASSERT_EQ(triggerList.head, nullptr) << "cycle " << cycle;
        ASSERT_EQ(triggerList.tail, nullptr) << "cycle " << cycle;
        for (int32_t id : oldIds)
            ASSERT_EQ(FindTrigger(triggerList, id), nullptr) << "cycle " << cycle << ": id " << id;
        ASSERT_EQ(fakeHost.faults, Calls{}) << "cycle " << cycle;

        const int32_t nextId = fakeHost.nextId;
        ResetFakeHost();
        fakeHost.nextId = nextId;  // ids never handed out twice
        fakeHost.nicks = {{0, "Bot"}, {7, "alice"}};
        ASSERT_STREQ(InitPlugin(FakeHostLookup), "Brannock 0.1 by Odrin") << "cycle " << cycle;
        ASSERT_EQ(fakeHost.lookedUp, firstLookups) << "cycle " << cycle;
        ASSERT_EQ(RegistrationsAsked(), firstRegistrations) << "cycle " << cycle;
        std::set<std::string> words;
        for (const LiveRegistration& live : fakeHost.live)
            if (live.kind == Registered::Command) {
                ASSERT_TRUE(words.insert(live.copy).second) << "cycle " << cycle << ": " << live.copy << " twice";
            }
        ASSERT_EQ(fakeHost.live.size(), 8u) << "cycle " << cycle;

        // The new ids answer; the reply is the trigger's.
        const LiveRegistration& rules = fakeHost.live.front();
        ASSERT_EQ(rules.copy, "rules");
        rules.handler(rules.id, 7, 0, 0, 0);
        ASSERT_EQ(fakeHost.sent.size(), 1u) << "cycle " << cycle;
        ASSERT_EQ(fakeHost.sent[0].bytes, "<Bot> Be nice.|") << "cycle " << cycle;

        if (cycle == 10)
            heldAfterTen = __sanitizer_get_current_allocated_bytes();
    }
    // Ninety more cycles: a record, string or index kept from each release
    // would be hundreds of bytes a cycle.
    EXPECT_LE(__sanitizer_get_current_allocated_bytes(), heldAfterTen)
        << "held after 10 cycles: " << heldAfterTen << " bytes";
    UnloadPlugin();
    EXPECT_TRUE(fakeHost.live.empty());
    ClearMemoryListings();
}

}  // namespace
