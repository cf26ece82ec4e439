// The host refuses registrations: each single one in turn, then random
// sets of them. A model of the loading rules gives the exact calls the host
// must see; after loading it holds exactly the survivors' registrations,
// after unloading none, and no id is ever taken back twice or unknown.
#include "reliability_run.h"

#include "scratch_directory.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

struct SweepTrigger {
    std::string word;
    bool titled;
};

// Eight triggers, five with a menu entry, so that refusals of each kind hit
// titled and untitled neighbours alike.
const SweepTrigger TRIGGERS[] = {{"w0", true},  {"w1", false}, {"w2", true},  {"w3", true},
                                 {"w4", false}, {"w5", true},  {"w6", false}, {"w7", true}};
constexpr int TRIGGER_COUNT = sizeof TRIGGERS / sizeof TRIGGERS[0];

std::string HelpText(const std::string& word)
{
    return "!" + word + "\t\t\t-\tabout " + word;
}

std::string UserCommandText(const std::string& word)
{
    return "$UserCommand 1 1 Menu " + word + "$<%[mynick]> !" + word + "&#124;|";
}

// Which registration calls of each kind the host refuses, counted from 1.
struct Refusals {
    std::set<int> commands, helpLines, menuEntries;
};

std::string Shown(const Refusals& refusals)
{
    std::string text;
    for (const auto& [kind, set] : {std::pair<const char*, const std::set<int>&>{"commands", refusals.commands},
                                    {"help lines", refusals.helpLines},
                                    {"menu entries", refusals.menuEntries}}) {
        text += text.empty() ? "refused " : "; ";
        text += kind;
        for (int n : set) {
            text += ' ';
            text += std::to_string(n);
        }
    }
    return text;
}

HostCall Registration(HostCallKind kind, std::string text, int32_t result)
{
    HostCall call;
    call.kind = kind;
    call.text = std::move(text);
    call.result = result;
    if (kind == HostCallKind::RegisterHelpString)
        call.language = "EN";
    return call;
}

HostCall Unregistration(HostCallKind kind, int32_t id)
{
    HostCall call;
    call.kind = kind;
    call.number = id;
    return call;
}

// The loading rules played against a host that hands out ids 0, 1, 2...
// across kinds to what it accepts.
struct ExpectedRun {
    std::vector<HostCall> load;
    std::vector<HostCall> release;
    std::vector<std::pair<HostCallKind, std::string>> held;  // after loading, sorted
};

ExpectedRun Expect(const std::vector<std::string>& loadOrder, const Refusals& refusals)
{
    std::map<std::string, bool> titled;
    for (const SweepTrigger& trigger : TRIGGERS)
        titled[trigger.word] = trigger.titled;

    ExpectedRun run;
    int32_t nextId = 0;
    int commands = 0, helpLines = 0, menuEntries = 0;
    for (const std::string& word : loadOrder) {
        if (refusals.commands.count(++commands)) {
            run.load.push_back(Registration(HostCallKind::RegisterCommand, word, NO_REGISTRATION));
            continue;
        }
        int32_t commandId = nextId++;
        run.load.push_back(Registration(HostCallKind::RegisterCommand, word, commandId));
        if (refusals.helpLines.count(++helpLines)) {
            run.load.push_back(Registration(HostCallKind::RegisterHelpString, HelpText(word), NO_REGISTRATION));
            run.load.push_back(Unregistration(HostCallKind::UnregisterCommand, commandId));
            continue;
        }
        int32_t helpId = nextId++;
        run.load.push_back(Registration(HostCallKind::RegisterHelpString, HelpText(word), helpId));
        int32_t menuId = NO_REGISTRATION;
        if (titled[word]) {
            if (refusals.menuEntries.count(++menuEntries)) {
                run.load.push_back(
                    Registration(HostCallKind::RegisterUserCommand, UserCommandText(word), NO_REGISTRATION));
                run.load.push_back(Unregistration(HostCallKind::UnregisterHelpString, helpId));
                run.load.push_back(Unregistration(HostCallKind::UnregisterCommand, commandId));
                continue;
            }
            menuId = nextId++;
            run.load.push_back(Registration(HostCallKind::RegisterUserCommand, UserCommandText(word), menuId));
        }
        run.held.emplace_back(HostCallKind::RegisterCommand, word);
        run.held.emplace_back(HostCallKind::RegisterHelpString, HelpText(word));
        run.release.push_back(Unregistration(HostCallKind::UnregisterCommand, commandId));
        run.release.push_back(Unregistration(HostCallKind::UnregisterHelpString, helpId));
        if (menuId != NO_REGISTRATION) {
            run.held.emplace_back(HostCallKind::RegisterUserCommand, UserCommandText(word));
            run.release.push_back(Unregistration(HostCallKind::UnregisterUserCommand, menuId));
        }
    }
    std::sort(run.held.begin(), run.held.end());
    return run;
}

class RefusalSweep : public ::testing::Test {
protected:
    ScratchDirectory scratch;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeTriggerFolder());
        for (const SweepTrigger& trigger : TRIGGERS)
            ASSERT_TRUE(WriteTrigger("Plugins\\Lumbrels\\" + trigger.word + ".trig", trigger.word,
                                     "about " + trigger.word, trigger.titled ? "Menu " + trigger.word : "",
                                     "text of " + trigger.word));
    }

    // One load and unload with a fresh host (its counts start at 1 again).
    void LoadAndUnload(const Refusals& refusals)
    {
        TestHostConfig config;
        config.refusedCommands = refusals.commands;
        config.refusedHelpStrings = refusals.helpLines;
        config.refusedUserCommands = refusals.menuEntries;
        TestHost host(config);
        ASSERT_EQ(host.Load(), "");
        ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");

        // The listing order is the file system's: take it from the host.
        std::vector<std::string> loadOrder;
        for (const HostCall& call : host.CallsOf(HostCallKind::RegisterCommand))
            loadOrder.push_back(call.text);
        std::vector<std::string> sorted = loadOrder;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<std::string>{"w0", "w1", "w2", "w3", "w4", "w5", "w6", "w7"}))
            << "every file is offered once, whatever was refused before it";

        ExpectedRun expected = Expect(loadOrder, refusals);
        EXPECT_EQ(Describe(host.Calls()), Describe(expected.load));

        std::vector<std::pair<HostCallKind, std::string>> held;
        for (const HeldRegistration& registration : host.Held())
            held.emplace_back(registration.kind, registration.text);
        std::sort(held.begin(), held.end());
        EXPECT_TRUE(held == expected.held)
            << held.size() << " registrations held, " << expected.held.size() << " expected";

        host.ClearCalls();
        host.Unload();
        // An id taken back twice, or one never handed out, shows as
        // " unknown" in the description.
        EXPECT_EQ(Describe(host.Calls()), Describe(expected.release));
        EXPECT_TRUE(host.Held().empty()) << host.Held().size() << " registrations left after unload";
        EXPECT_TRUE(host.UncalledFunctionsCalled().empty());
    }
};

TEST_F(RefusalSweep, EachSingleRefusalUndoesOnlyItsTrigger)
{
    int titled = 0;
    for (const SweepTrigger& trigger : TRIGGERS)
        titled += trigger.titled;
    // One past the last call of each kind too: a refusal that never comes.
    for (int n = 1; n <= TRIGGER_COUNT + 1; ++n)
        for (int kind = 0; kind < 3; ++kind) {
            if (kind == 2 && n > titled + 1)
                continue;
            Refusals refusals;
            (kind == 0 ? refusals.commands : kind == 1 ? refusals.helpLines : refusals.menuEntries).insert(n);
            SCOPED_TRACE(Shown(refusals));
            LoadAndUnload(refusals);
            if (HasFatalFailure())
                return;
        }
}

TEST_F(RefusalSweep, RandomSetsOfRefusals)
{
    uint32_t start = RandomStartValue("RefusalSweep");
    std::mt19937 rng = PartGenerator(start, 0);
    const int runs = Scaled(200, 5000);
    for (int run = 0; run < runs; ++run) {
        // Sparse to dense sets, so that few and most triggers survive alike.
        double chance = std::uniform_real_distribution<double>(0.05, 0.95)(rng);
        std::bernoulli_distribution refuse(chance);
        Refusals refusals;
        for (int n = 1; n <= TRIGGER_COUNT; ++n) {
            if (refuse(rng))
                refusals.commands.insert(n);
            if (refuse(rng))
                refusals.helpLines.insert(n);
            if (refuse(rng))
                refusals.menuEntries.insert(n);
        }
        SCOPED_TRACE(ReplayNote(start) + ", run " + std::to_string(run) + ": " + Shown(refusals));
        LoadAndUnload(refusals);
        if (HasFailure())
            return;
    }
}

}  // namespace
