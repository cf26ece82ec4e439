// The plug-in's registry against a host in the same process: what each
// trigger registers, how a refusal is undone, which trigger answers a
// command id the host handed out twice, and that unloading takes back
// every registration.
#include "fake_host.h"
#include "host_api.h"
#include "memory_file.h"
#include "trigger_file_bytes.h"
#include "trigger_index.h"
#include "trigger_list.h"
#include "trigger_registry.h"
#include "trigger_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// These tests drive the registry without InitPlugin, so the fixture binds the host functions
// itself before a trigger is loaded. Client 0's nick is the speaker of the replies, client 7's the
// recipient.
class NativeRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetFakeHost();
        MemoryFolder().clear();
        ASSERT_TRUE(BindHostApi(FakeHostLookup));
        fakeHost.lookedUp.clear();
        fakeHost.nicks[0] = "Bot";
        fakeHost.nicks[7] = "alice";
    }
    void TearDown() override
    {
        // Several tests have released their triggers already, so this is often a second release;
        // it must ask nothing of the host that counts as a fault.
        ReleaseAllTriggers();
        EXPECT_TRUE(fakeHost.live.empty()) << fakeHost.live.size() << " registrations left after unloading";
        EXPECT_EQ(fakeHost.faults, Calls{});
        MemoryFolder().clear();
    }

    // Loads the files in this order, as LoadAllTriggers does with a listing.
    static void Load(const std::vector<std::string>& paths)
    {
        // The old index goes before the list it was built from is replaced, and the new one is
        // built once all files are loaded, so that it covers each of them. Replacing the list
        // takes back no registrations: a test that loads twice calls ReleaseAllTriggers in
        // between.
        ReleaseTriggerIndex();
        triggerList = TriggerList{};
        for (const std::string& path : paths)
            LoadTrigger(path.c_str());
        BuildTriggerIndex(triggerList);
    }

    // What the host sent client 7 for the command of id commandId.
    static std::string Reply(int32_t commandId, uint8_t privateFlag)
    {
        // Clearing first makes the count below that of this one command. The handler is called
        // directly, not through a live registration, so that ids no command has can be tried too.
        fakeHost.sent.clear();
        OnTriggerCommand(commandId, 7, 0, 0, privateFlag);
        if (fakeHost.sent.empty())
            return "(nothing)";
        EXPECT_EQ(fakeHost.sent.size(), 1u);
        EXPECT_EQ(fakeHost.sent[0].clientId, 7);
        return fakeHost.sent[0].bytes;
    }
};

TEST_F(NativeRegistry, EachStepRefusedUndoesTheEarlierOnesInReverseOrder)
{
    MemoryFolder()["rules.trig"] = TriggerFileBytes("rules", "Rules", "Hub rules", "Be nice.");
    const std::string help = "help line !rules\t\t\t-\tRules";
    const std::string menu = "user command $UserCommand 1 1 Hub rules$<%[mynick]> !rules&#124;|";
    struct Case {
        const char* what;
        std::deque<int32_t> answers;
        Calls calls;
        bool kept;
    };
    const Case cases[] = {
        {"all accepted", {1, 2, 3}, {"command rules -> 1", help + " -> 2", menu + " -> 3"}, true},
        {"command refused", {-1}, {"command rules -> -1"}, false},
        {"help line refused", {1, -1}, {"command rules -> 1", help + " -> -1", "unregister command 1"}, false},
        {"menu entry refused",
         {1, 2, -1},
         {"command rules -> 1", help + " -> 2", menu + " -> -1", "unregister help line 2", "unregister command 1"},
         false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh host, bound again, so its calls can be compared whole.
        ResetFakeHost();
        ASSERT_TRUE(BindHostApi(FakeHostLookup));
        fakeHost.answers = c.answers;
        Load({"rules.trig"});
        EXPECT_EQ(fakeHost.calls, c.calls) << c.what;
        EXPECT_EQ(triggerList.head != nullptr, c.kept) << c.what;
        EXPECT_EQ(fakeHost.live.size(), c.kept ? 3u : 0u) << c.what;
        ReleaseAllTriggers();
        EXPECT_TRUE(fakeHost.live.empty()) << c.what;
        EXPECT_EQ(fakeHost.faults, Calls{}) << c.what;
    }
}

TEST_F(NativeRegistry, UnreadableFilesRegisterNothingAndTitlelessOnesNoMenuEntry)
{
    // 767 bytes are one short of the 768-byte head of a trigger file.
    MemoryFolder()["short.trig"] = std::string(767, 'x');
    MemoryFolder()["empty.trig"] = "";
    MemoryFolder()["motd.trig"] = TriggerFileBytes("motd", "Message of the day", "", "Hello");
    Load({"short.trig", "missing.trig", "empty.trig", "motd.trig"});
    // The three unreadable files use up no ids: motd, loaded last, gets 1 and 2.
    EXPECT_EQ(fakeHost.calls, (Calls{"command motd -> 1", "help line !motd\t\t\t-\tMessage of the day -> 2"}));
    ReleaseAllTriggers();
    // With no menu entry to take back, the help line is the last call.
    EXPECT_EQ(fakeHost.calls.back(), "unregister help line 2");
}

TEST_F(NativeRegistry, ACommandIdGivenTwiceAnswersWithTheFirstTriggerLoaded)
{
    MemoryFolder()["a.trig"] = TriggerFileBytes("a", "A", "", "first");
    MemoryFolder()["b.trig"] = TriggerFileBytes("b", "B", "", "second");
    MemoryFolder()["c.trig"] = TriggerFileBytes("c", "C", "", "third");
    // The host hands out command id 5 to a and to c, and gives b's help
    // line the id of a's command.
    fakeHost.answers = {5, 6, 9, 5, 5, 7};
    // Without titles each trigger takes two answers, command then help line: a gets 5 and 6, b 9
    // and 5, c 5 and 7.
    Load({"a.trig", "b.trig", "c.trig"});
    struct Case {
        int32_t commandId;
        uint8_t privateFlag;
        std::string reply;
    };
    const Case cases[] = {
        {5, 0, "<Bot> first|"}, {9, 0, "<Bot> second|"}, {5, 1, "$To: alice From: Bot $<Bot> first|"},
        {6, 0, "(nothing)"},  // a help line's id is no command
        {4, 0, "(nothing)"},    {-1, 0, "(nothing)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Reply(c.commandId, c.privateFlag), c.reply) << "command " << c.commandId;

    // The walk of the list, before the index is built, gives the same.
    ReleaseTriggerIndex();
    // Both ways of looking up must settle a doubled id alike: 5 belongs to a and c, and a, loaded
    // first, answers.
    for (const Case& c : cases)
        EXPECT_EQ(Reply(c.commandId, c.privateFlag), c.reply) << "command " << c.commandId << ", without the index";
}

TEST_F(NativeRegistry, RepliesTakeTheNicksAsTheHostGivesThemAndNothingWithoutOne)
{
    MemoryFolder()["rules.trig"] = TriggerFileBytes("rules", "Rules", "", "Be nice.");
    fakeHost.answers = {3, 4};
    Load({"rules.trig"});
    struct Case {
        const char* what;
        std::map<int32_t, std::string> nicks;
        uint8_t privateFlag;
        std::string reply;
    };
    // 44 bytes leave no room for a closing NUL in the nick's buffer, so 43 of them reach the
    // reply.
    const std::string full(44, 'n');
    const Case cases[] = {
        {"in main chat", {{0, "Bot"}}, 0, "<Bot> Be nice.|"},
        {"main chat needs no recipient", {{0, "Bot"}}, 0, "<Bot> Be nice.|"},
        {"no bot nick", {{7, "alice"}}, 0, "(nothing)"},
        {"in private", {{0, "Bot"}, {7, "alice"}}, 1, "$To: alice From: Bot $<Bot> Be nice.|"},
        {"no recipient nick", {{0, "Bot"}}, 1, "(nothing)"},
        {"a flag other than 1 is main chat", {{0, "Bot"}}, 2, "<Bot> Be nice.|"},
        {"nicks that fill the buffer without a NUL are cut to 43 bytes",
         {{0, full}, {7, full}},
         1,
         "$To: " + full.substr(0, 43) + " From: " + full.substr(0, 43) + " $<" + full.substr(0, 43) + "> Be nice.|"},
    };
    for (const Case& c : cases) {
        // The nicks change after loading, so a reply is right only if it asks the host anew at
        // each command. Id 3 is the command's, 4 the help line's.
        fakeHost.nicks = c.nicks;
        EXPECT_EQ(Reply(3, c.privateFlag), c.reply) << c.what;
    }
}

TEST_F(NativeRegistry, UnloadingTakesBackEveryRegistrationOnceWhateverTheIds)
{
    MemoryFolder()["a.trig"] = TriggerFileBytes("a", "A", "Menu A", "x");
    MemoryFolder()["b.trig"] = TriggerFileBytes("b", "B", "Menu B", "y");
    // The same id for everything: each kind is taken back by its own call.
    fakeHost.answers = {1, 1, 1, 1, 1, 1};
    Load({"a.trig", "b.trig"});
    EXPECT_EQ(fakeHost.live.size(), 6u);
    ReleaseAllTriggers();
    // Two triggers with three registrations each make the last six calls. Unloading goes command,
    // help line, menu entry within a trigger, the order of registering, where a refusal is undone
    // in reverse.
    EXPECT_EQ(Calls(fakeHost.calls.end() - 6, fakeHost.calls.end()),
              (Calls{"unregister command 1", "unregister help line 1", "unregister user command 1",
                     "unregister command 1", "unregister help line 1", "unregister user command 1"}));
    EXPECT_EQ(triggerList.head, nullptr);
}

}  // namespace
