// Loading the trigger folder: what is registered for each file, what is
// skipped, the undo after a refusal, and the release at unload.
#include "plugin_fixture.h"

#include "address_space_hog.h"

#include <algorithm>

namespace {

std::string HelpLine(std::string_view name, std::string_view description)
{
    // Gives the line as Describe prints it, with each tab shown as a backslash and a t; a call's
    // own text holds real tabs. The result is left off, so callers add " = " and the id, or -1 for
    // a refusal.
    return "RegisterHelpString [EN] [!" + std::string(name) + "\\t\\t\\t-\\t" + std::string(description) + "] 0";
}

// The command words offered to the host, sorted: the listing order is the
// file system's.
std::vector<std::string> OfferedWords(const std::vector<HostCall>& calls)
{
    std::vector<std::string> words;
    // Refused commands are counted as well, since the result is not looked at.
    for (const HostCall& call : calls)
        if (call.kind == HostCallKind::RegisterCommand)
            words.push_back(call.text);
    std::sort(words.begin(), words.end());
    return words;
}

// What UnloadPlugin must do for the registrations held after loading:
// per trigger in load order its command, help line and menu entry.
std::string ExpectedRelease(const std::vector<HostCall>& loadCalls)
{
    std::vector<HostCall> release;
    for (std::size_t at = 0; at < loadCalls.size(); ++at) {
        if (loadCalls[at].kind != HostCallKind::RegisterCommand)
            continue;
        // The slice starts at this command, so that no earlier call can be taken for part of its
        // run.
        std::vector<HostCall> run =
            LoadCallsOf(std::vector<HostCall>(loadCalls.begin() + at, loadCalls.end()), loadCalls[at].text);
        bool refused =
            std::any_of(run.begin(), run.end(), [](const HostCall& call) { return call.result == NO_REGISTRATION; });
        // One refusal in the run means the trigger was undone while loading, and nothing of it is
        // left to release. Skipping it here also keeps its unregister calls away from the mapping
        // below, which takes whatever is not a command or help line for a menu entry.
        if (refused)
            continue;
        for (const HostCall& registration : run) {
            HostCall unregister;
            unregister.kind = registration.kind == HostCallKind::RegisterCommand ? HostCallKind::UnregisterCommand
                              : registration.kind == HostCallKind::RegisterHelpString
                                  ? HostCallKind::UnregisterHelpString
                                  : HostCallKind::UnregisterUserCommand;
            // The id the registration returned is the argument of its unregister.
            unregister.number = registration.result;
            release.push_back(unregister);
        }
    }
    return Describe(release);
}

TEST_F(PluginTest, TitledTriggerRegistersCommandHelpLineAndMenuEntry)
{
    StartWith({{"rules.trig", "rules", "The hub's rules", "Rules", "Be nice."}});
    std::vector<HostCall> calls = host.Calls();
    // The three kinds draw their ids from one count, hence 0, 1 and 2. Inside the menu entry the |
    // that ends the chat line is written &#124;, because a bare | would end the $UserCommand
    // itself.
    EXPECT_EQ(Describe(calls), "RegisterCommand [rules] = 0\n" + HelpLine("rules", "The hub's rules") +
                                   " = 1\n"
                                   "RegisterUserCommand [$UserCommand 1 1 Rules$<%[mynick]> !rules&#124;|] = 2");
    // Stops the test before calls[0] is read from a shorter list.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NE(calls[0].handler, nullptr);

    // Clears the record only; the registrations stay held, so the next check sees the calls of the
    // unload alone.
    host.ClearCalls();
    host.Unload();
    EXPECT_EQ(Describe(host.Calls()), "UnregisterCommand 0\nUnregisterHelpString 1\nUnregisterUserCommand 2");
    EXPECT_TRUE(host.Held().empty());
}

TEST_F(PluginTest, UntitledTriggerRegistersCommandAndHelpLineOnly)
{
    StartWith({{"faq.trig", "faq", "Questions", "", "Read the topic."}});
    // The empty title is what leaves out the menu entry: no third call, not one with a blank
    // title.
    EXPECT_EQ(Describe(host.Calls()), "RegisterCommand [faq] = 0\n" + HelpLine("faq", "Questions") + " = 1");

    host.ClearCalls();
    host.Unload();
    EXPECT_EQ(Describe(host.Calls()), "UnregisterCommand 0\nUnregisterHelpString 1");
}

TEST_F(PluginTest, EmptyNameAndDescriptionAreOfferedAsTheyAre)
{
    ASSERT_TRUE(MakeTriggerFolder());
    // The save rules refuse an empty name or description, but loading does not check for them: the
    // word is offered empty and the help line is just "!" followed by the separator.
    ASSERT_TRUE(WriteBytesToFile("Plugins\\Lumbrels\\blank.trig", RawTrigger("", "", "", "text")));
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    EXPECT_EQ(Describe(host.Calls()), "RegisterCommand [] = 0\n" + HelpLine("", "") + " = 1");
}

TEST_F(PluginTest, FieldsWithoutNulEndAt255Bytes)
{
    // All 256 bytes of each field are filled, which leaves no NUL; the last byte is then not text,
    // and 255 remain.
    const std::string name(256, 'n'), description(256, 'd'), title(256, 't');
    ASSERT_TRUE(MakeTriggerFolder());
    ASSERT_TRUE(WriteBytesToFile("Plugins\\Lumbrels\\full.trig", RawTrigger(name, description, title, "text")));
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");

    const std::string name255(255, 'n'), description255(255, 'd'), title255(255, 't');
    std::vector<HostCall> calls = host.Calls();
    ASSERT_EQ(calls.size(), 3u) << Describe(calls);
    // The host reads the word up to its NUL: it must end inside the record.
    EXPECT_EQ(calls[0].text, name255);
    // Compared with the call's own text, so the tabs here are real ones, unlike in HelpLine.
    EXPECT_EQ(calls[1].text, "!" + name255 + "\t\t\t-\t" + description255);
    EXPECT_EQ(calls[2].text, "$UserCommand 1 1 " + title255 + "$<%[mynick]> !" + name255 + "&#124;|");
}

TEST_F(PluginTest, TheWordComesFromTheFileNotItsName)
{
    // The file name and the name in the head differ, so a word taken from the path would be
    // "other".
    StartWith({{"other.trig", "rules", "about", "", "text"}});
    EXPECT_EQ(OfferedWords(host.Calls()), std::vector<std::string>{"rules"});
}

TEST_F(PluginTest, OnlyReadableTrigFilesOfTheFolderItselfAreLoaded)
{
    ASSERT_TRUE(MakeTriggerFolder());
    const std::string folder = "Plugins\\Lumbrels\\";
    ASSERT_TRUE(WriteTrigger(folder + "good.trig", "good", "about", "", "text"));
    ASSERT_TRUE(WriteBytesToFile(folder + "head.trig", RawTrigger("head", "only a head", "", "")));
    // One byte short of the 768-byte head, so it is skipped, while head.trig above, a full head
    // with no body, loads.
    ASSERT_TRUE(WriteBytesToFile(folder + "short.trig", RawTrigger("short", "cut", "", "").substr(0, 767)));
    ASSERT_TRUE(WriteBytesToFile(folder + "empty.trig", ""));
    ASSERT_TRUE(WriteTrigger(folder + "notes.txt", "notes", "not a trigger file name", "", "text"));
    ASSERT_TRUE(WriteTrigger(folder + "rules.trig.bak", "backup", "not a trigger file name", "", "text"));
    // A folder that matches the pattern is offered like a file and fails to
    // open; what is inside it is never looked at.
    ASSERT_TRUE(MakeDirectory(folder + "x.trig"));
    ASSERT_TRUE(WriteTrigger(folder + "x.trig\\inner.trig", "inner", "in a sub-folder", "", "text"));

    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    std::vector<HostCall> calls = host.Calls();
    EXPECT_EQ(OfferedWords(calls), (std::vector<std::string>{"good", "head"}));
    // Two untitled triggers with a command and a help line each. A skipped file must not leave any
    // call behind, not even one that is undone.
    EXPECT_EQ(calls.size(), 4u) << Describe(calls);
}

TEST_F(PluginTest, TwoFilesWithOneNameAnswerThroughTheirOwnIds)
{
    TestHostConfig config;
    // The nick the reply is signed with, as in "<Bot> one|".
    config.nicks = {{0, "Bot"}};
    host.Configure(config);
    StartWith({{"a.trig", "dup", "first", "", "one"}, {"b.trig", "dup", "second", "", "two"}});

    std::vector<HostCall> calls = host.Calls();
    ASSERT_EQ(calls.size(), 4u) << Describe(calls);
    // With both triggers untitled, the commands are calls 0 and 2 and each one's help line follows
    // it.
    for (std::size_t at : {0u, 2u}) {
        ASSERT_EQ(calls[at].kind, HostCallKind::RegisterCommand) << Describe(calls);
        int32_t id = calls[at].result;
        // Either file may load first, so the description in the help line tells which body this id
        // must answer with.
        std::string expected = calls[at + 1].text == "!dup\t\t\t-\tfirst" ? "<Bot> one|" : "<Bot> two|";
        // calls is a copy, so clearing the host's record does not disturb the entries the loop
        // still reads.
        host.ClearCalls();
        ASSERT_TRUE(host.Issue(id, 7, 0));
        std::vector<HostCall> sent = host.CallsOf(HostCallKind::SendTo);
        ASSERT_EQ(sent.size(), 1u) << Describe(host.Calls());
        EXPECT_EQ(sent[0].text, expected) << "command id " << id;
    }
    EXPECT_NE(calls[0].result, calls[2].result);
}

TEST_F(PluginTest, ASecondFileWithOneNameThatTheHostRefusesIsSkipped)
{
    TestHostConfig config;
    config.nicks = {{0, "Bot"}};
    // The second RegisterCommand call is refused, whichever of the two files it comes from.
    config.refusedCommands = {2};
    host.Configure(config);
    StartWith({{"a.trig", "dup", "first", "", "one"}, {"b.trig", "dup", "second", "", "two"}});

    std::vector<HostCall> calls = host.Calls();
    ASSERT_EQ(calls.size(), 3u) << Describe(calls);
    // The file that loaded first keeps the word, and its help line says which one that was; the
    // expected reply below follows from it.
    bool firstKept = calls[1].text == "!dup\t\t\t-\tfirst";
    EXPECT_EQ(Describe(calls), "RegisterCommand [dup] = 0\n" + HelpLine("dup", firstKept ? "first" : "second") +
                                   " = 1\nRegisterCommand [dup] = -1");

    host.ClearCalls();
    ASSERT_TRUE(host.Issue(0, 7, 0));
    // The 10 equals the length of either reply: "<Bot> one|" and "<Bot> two|" both have ten bytes.
    EXPECT_EQ(Describe(host.CallsOf(HostCallKind::SendTo)),
              std::string("SendTo 7 [<Bot> ") + (firstKept ? "one" : "two") + "|] 10");
}

TEST_F(PluginTest, ReleaseTakesBackEveryRegistrationInLoadOrder)
{
    // Titled and untitled triggers alternate, so a release that counted on three registrations
    // each would go wrong at once. Two with three and two with two make the ten calls.
    StartWith({{"a.trig", "a", "titled", "A", "1"},
               {"b.trig", "b", "untitled", "", "2"},
               {"c.trig", "c", "titled", "C", "3"},
               {"d.trig", "d", "untitled", "", "4"}});
    // Kept before the record is cleared, because the expected release is worked out from these
    // ids.
    std::vector<HostCall> loadCalls = host.Calls();
    ASSERT_EQ(loadCalls.size(), 10u) << Describe(loadCalls);
    ASSERT_EQ(host.Held().size(), 10u);

    host.ClearCalls();
    host.Unload();
    // Each line would end in " unknown" or " texts-changed" if the host had
    // seen a wrong id or a text it holds changed before its unregister.
    EXPECT_EQ(Describe(host.Calls()), ExpectedRelease(loadCalls));
    EXPECT_TRUE(host.Held().empty());
}

// A trigger that cannot be held in memory is skipped like an unreadable
// one, without a registration; the others still load.
TEST_F(PluginTest, TriggerTooBigForTheMemoryLeftIsSkipped)
{
    ASSERT_TRUE(MakeTriggerFolder());
    // The body of 8 MiB needs one unbroken piece of address space, larger than what is left once
    // the hog has run. The files are written first, while there is still memory to build this
    // text.
    ASSERT_TRUE(WriteTrigger("Plugins\\Lumbrels\\big.trig", "big", "about", "Big", std::string(8 << 20, 'b')));
    ASSERT_TRUE(WriteTrigger("Plugins\\Lumbrels\\small.trig", "small", "about", "", "text"));
    {
        // Takes pieces from 1 GiB down to 1 MiB, so smaller requests can still be met and
        // small.trig loads. The block gives everything back before the checks below, which need
        // memory of their own.
        AddressSpaceHog hog(1 << 20);
        ASSERT_GT(hog.BytesTaken(), 0u);
        ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    }
    // The small trigger has the first id, 0, so the big one did not use any up.
    EXPECT_EQ(Describe(host.Calls()), "RegisterCommand [small] = 0\n" + HelpLine("small", "about") + " = 1");

    host.ClearCalls();
    host.Unload();
    EXPECT_EQ(Describe(host.Calls()), "UnregisterCommand 0\nUnregisterHelpString 1");
}

TEST_F(PluginTest, UnloadWithoutTriggersMakesNoCall)
{
    StartWith({});
    host.Unload();
    EXPECT_EQ(Describe(host.Calls()), "");
}

// The host refuses the n-th registration of one kind among three titled
// triggers: that trigger takes back what it had, in reverse order, and the
// other two load and are released as usual.
enum class Refused { Command, HelpLine, MenuEntry };

// nth counts from 1 among the registrations of that kind, not among all calls.
struct Refusal {
    Refused kind;
    int nth;
};

class RefusedRegistration : public PluginTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedRegistration, UndoesThatTriggerOnlyInReverseOrder)
{
    const Refusal refusal = GetParam();
    TestHostConfig config;
    // A reference into config, so the assignment below fills the set of the kind under test and
    // the other two stay empty.
    std::set<int>& refused = refusal.kind == Refused::Command    ? config.refusedCommands
                             : refusal.kind == Refused::HelpLine ? config.refusedHelpStrings
                                                                 : config.refusedUserCommands;
    refused = {refusal.nth};
    // Must come before StartWith, since InitPlugin makes the registrations that are to be refused.
    host.Configure(config);
    StartWith({{"a.trig", "a", "about a", "Menu a", "1"},
               {"b.trig", "b", "about b", "Menu b", "2"},
               {"c.trig", "c", "about c", "Menu c", "3"}});

    std::vector<HostCall> calls = host.Calls();
    std::vector<HostCall> commands = host.CallsOf(HostCallKind::RegisterCommand);
    ASSERT_EQ(commands.size(), 3u) << Describe(calls);
    // Each trigger makes one attempt of each kind: the n-th trigger loaded is hit.
    const std::string victim = commands[refusal.nth - 1].text;

    // Adds up the calls of the three runs, to be compared with the total after the loop: a call
    // that belongs to no trigger would otherwise pass unseen.
    std::size_t callsSeen = 0;
    for (const HostCall& command : commands) {
        const std::string& word = command.text;
        std::vector<HostCall> run = LoadCallsOf(calls, word);
        callsSeen += run.size();
        ASSERT_FALSE(run.empty()) << word;
        // The ids depend on the order the files were listed in, so they are read from the run and
        // put into the expected text. What is checked is that an undo names the same ids that were
        // handed out.
        std::string id = std::to_string(run[0].result);
        std::string registered = "RegisterCommand [" + word + "] = ";
        std::string help = HelpLine(word, "about " + word) + " = ";
        std::string menu =
            "RegisterUserCommand [$UserCommand 1 1 Menu " + word + "$<%[mynick]> !" + word + "&#124;|] = ";
        if (word != victim) {
            ASSERT_EQ(run.size(), 3u) << Describe(run);
            // A trigger that was not refused has its three registrations and no unregister in its
            // run.
            EXPECT_EQ(Describe(run), registered + id + "\n" + help + std::to_string(run[1].result) + "\n" + menu +
                                         std::to_string(run[2].result));
            EXPECT_NE(run[1].result, NO_REGISTRATION);
            EXPECT_NE(run[2].result, NO_REGISTRATION);
            continue;
        }
        switch (refusal.kind) {
        case Refused::Command:
            EXPECT_EQ(Describe(run), registered + "-1");
            break;
        case Refused::HelpLine:
            EXPECT_EQ(Describe(run), registered + id + "\n" + help + "-1\nUnregisterCommand " + id);
            break;
        case Refused::MenuEntry:
            // run[1] is read in the expected text, so the help line must be there.
            ASSERT_GE(run.size(), 2u) << Describe(run);
            EXPECT_EQ(Describe(run), registered + id + "\n" + help + std::to_string(run[1].result) + "\n" + menu +
                                         "-1\nUnregisterHelpString " + std::to_string(run[1].result) +
                                         "\nUnregisterCommand " + id);
            break;
        }
    }
    EXPECT_EQ(callsSeen, calls.size()) << "calls outside the three triggers' loading:\n" << Describe(calls);
    // Two triggers remain with three registrations each.
    EXPECT_EQ(host.Held().size(), 6u);

    host.ClearCalls();
    host.Unload();
    // ExpectedRelease leaves out the refused trigger, so an id already taken back while loading
    // must not be unregistered a second time.
    EXPECT_EQ(Describe(host.Calls()), ExpectedRelease(calls));
    EXPECT_TRUE(host.Held().empty());
}

std::string RefusalName(const Refusal& refusal)
{
    // GoogleTest accepts only letters, digits and underscores in these names and wants them
    // unique; kind and position together give that, as in "HelpLine2".
    const char* kind = refusal.kind == Refused::Command    ? "Command"
                       : refusal.kind == Refused::HelpLine ? "HelpLine"
                                                           : "MenuEntry";
    return std::string(kind) + std::to_string(refusal.nth);
}

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// Refusal; without it a failure would show the parameter as raw bytes.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << RefusalName(refusal);
}

// Three kinds at three positions make nine cases, so the trigger that is undone is once the first,
// once the middle and once the last to load.
INSTANTIATE_TEST_SUITE_P(EachKindAndPosition, RefusedRegistration,
                         ::testing::Values(Refusal{Refused::Command, 1}, Refusal{Refused::Command, 2},
                                           Refusal{Refused::Command, 3}, Refusal{Refused::HelpLine, 1},
                                           Refusal{Refused::HelpLine, 2}, Refusal{Refused::HelpLine, 3},
                                           Refusal{Refused::MenuEntry, 1}, Refusal{Refused::MenuEntry, 2},
                                           Refusal{Refused::MenuEntry, 3}),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return RefusalName(info.param); });

}  // namespace
