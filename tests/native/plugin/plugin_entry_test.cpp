// The plug-in's two exports over a trigger folder in memory: InitPlugin
// refuses without a host, without its functions or without its folder,
// and loads every entry the listing gives a path, in the listing's order.
#include "fake_host.h"
#include "file_attributes.h"
#include "memory_file.h"
#include "plugin_entry.h"
#include "trigger_file_bytes.h"
#include "triggerfolder_platform_stand_in.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// FOLDER and IN spell the same folder, wide as the key of the listings and narrow as the start of
// the paths in MemoryFolder; a test that changes one must change the other.
constexpr const wchar_t* FOLDER = L".\\Plugins\\Lumbrels\\";
const std::string IN = ".\\Plugins\\Lumbrels\\";

class NativePluginEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFakeHost();
        ClearMemoryListings();
    }
    void TearDown() override
    {
        // Unloading comes before the checks, since both tests end with the plug-in loaded: only
        // after it must the host hold nothing.
        UnloadPlugin();
        EXPECT_TRUE(fakeHost.live.empty()) << fakeHost.live.size() << " registrations left after unloading";
        EXPECT_EQ(fakeHost.faults, Calls{});
        ClearMemoryListings();
    }
};

// The command words the host was asked to register, in order.
Calls CommandsRegistered()
{
    Calls words;
    // The match at position 0 keeps out "unregister command 1" and "user command ...". From
    // "command rules -> 1" the 8 characters of "command " and all from " -> " on are dropped,
    // leaving "rules".
    for (const std::string& call : fakeHost.calls)
        if (call.rfind("command ", 0) == 0)
            words.push_back(call.substr(8, call.find(" -> ") - 8));
    return words;
}

TEST_F(NativePluginEntry, RefusesWithoutAHostItsFunctionsOrItsFolder)
{
    MemoryListings()[FOLDER].entries = {{L"rules.trig"}};
    MemoryFolder()[IN + "rules.trig"] = TriggerFileBytes("rules", "Shows the rules", "", "Be nice.");

    EXPECT_EQ(InitPlugin(nullptr), nullptr);
    fakeHost.missingNames = {"RegisterCommand"};
    EXPECT_EQ(InitPlugin(FakeHostLookup), nullptr) << "a host function missing";
    fakeHost.missingNames.clear();
    MemoryTriggerFolderMakeable() = false;
    EXPECT_EQ(InitPlugin(FakeHostLookup), nullptr) << "no trigger folder";
    // The host's calls are not reset between the three refusals, so this one check covers them
    // all.
    EXPECT_EQ(CommandsRegistered(), Calls{}) << "nothing registered before the refusals";
    // Making a folder is still refused here, so this start can succeed only because the folder is
    // there.
    MemoryTriggerFolderThere() = true;
    EXPECT_STREQ(InitPlugin(FakeHostLookup), "Brannock 0.1 by Odrin") << "a folder that is there is not made";
    EXPECT_EQ(CommandsRegistered(), Calls{"rules"});
    UnloadPlugin();
    MemoryTriggerFolderThere() = false;
    MemoryTriggerFolderMakeable() = true;
    EXPECT_STREQ(InitPlugin(FakeHostLookup), "Brannock 0.1 by Odrin") << "a missing folder made";
}

TEST_F(NativePluginEntry, LoadsEveryReachableEntryInTheListingsOrder)
{
    // Three of the six entries register. The second is reached by its short name; the third has
    // none and so no path; sub.trig is a folder; short.trig has a path, but its nine bytes make no
    // trigger.
    MemoryListings()[FOLDER].entries = {{L"zeta.trig"},  {L"\u0101.trig", L"A~1.TRI"},         {L"\u0101b.trig"},
                                        {L"alpha.trig"}, {L"sub.trig", L"", ATTRIBUTE_FOLDER}, {L"short.trig"}};
    MemoryFolder()[IN + "zeta.trig"] = TriggerFileBytes("zeta", "last by name", "", "z");
    MemoryFolder()[IN + "A~1.TRI"] = TriggerFileBytes("macron", "by its short name", "", "m");
    MemoryFolder()[IN + "alpha.trig"] = TriggerFileBytes("alpha", "first by name", "", "a");
    MemoryFolder()[IN + "short.trig"] = "too short";
    ASSERT_STREQ(InitPlugin(FakeHostLookup), "Brannock 0.1 by Odrin");
    EXPECT_EQ(CommandsRegistered(), (Calls{"zeta", "macron", "alpha"}));

    // Loaded again, it starts from an empty list.
    UnloadPlugin();
    // The reset empties the host's record of calls, so the next comparison sees the second start
    // alone; the listing and the files stay.
    ResetFakeHost();
    ASSERT_STREQ(InitPlugin(FakeHostLookup), "Brannock 0.1 by Odrin");
    EXPECT_EQ(CommandsRegistered(), (Calls{"zeta", "macron", "alpha"}));
}

}  // namespace
