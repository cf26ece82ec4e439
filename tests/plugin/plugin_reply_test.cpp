// OnTriggerCommand: the public and private replies, the nicks asked for,
// and every case in which nothing is sent.
#include "plugin_fixture.h"

#include "address_space_hog.h"

namespace {

// The expected call texts spell this id out as "SendTo 7" and "ClientNickFromId 7", so the two
// must change together.
constexpr int32_t CALLER = 7;

// Numbered("t", 7) gives "t7", without padding. File name, command word and body share one number,
// so a reply can be matched to its trigger.
std::string Numbered(const char* prefix, int number)
{
    std::string text = prefix;
    text += std::to_string(number);
    return text;
}

// Start loads a single trigger and leaves its command id in rules. Tests that write their own
// triggers skip Start and look ids up themselves, so rules stays at NO_REGISTRATION there.
class PluginReply : public PluginTest {
protected:
    // The speaker (client id 0) and the caller, unless a test says otherwise.
    void Start(std::map<int32_t, std::string> nicks = {{0, "Lumbrel"}, {CALLER, "alice"}})
    {
        TestHostConfig config;
        config.nicks = std::move(nicks);
        host.Configure(config);
        StartWith({{"rules.trig", "rules", "about", "Rules", "Be nice."}});
        rules = host.CommandIdOf("rules");
        // A failed ASSERT leaves only Start, not the test that called it, so the test would go on
        // with rules unset.
        ASSERT_NE(rules, NO_REGISTRATION) << Describe(host.Calls());
        // Drops the calls made while loading, so that a test can compare the whole log with what
        // one reply causes.
        host.ClearCalls();
    }

    int32_t rules = NO_REGISTRATION;
};

TEST_F(PluginReply, OnlyAFlagOfOneGivesThePrivateForm)
{
    Start();
    // The number after the text is the length in bytes: "<Lumbrel> " is 10, the body 8 and the
    // closing pipe 1, which makes 19. The private form puts the 26 bytes of "$To: alice From:
    // Lumbrel $" in front, which makes 45.
    const std::string publicCalls = "ClientNickFromId 0 = [Lumbrel]\n"
                                    "SendTo 7 [<Lumbrel> Be nice.|] 19";
    const std::string privateCalls = "ClientNickFromId 0 = [Lumbrel]\n"
                                     "ClientNickFromId 7 = [alice]\n"
                                     "SendTo 7 [$To: alice From: Lumbrel $<Lumbrel> Be nice.|] 45";
    struct Case {
        uint8_t privateFlag;
        const std::string& calls;
    } cases[] = {{0, publicCalls}, {1, privateCalls}, {2, publicCalls}, {255, publicCalls}};
    // 2 and 255 expect the public form, so the flag has to be compared with one and not merely
    // tested for being nonzero.
    for (const Case& c : cases) {
        host.ClearCalls();
        // 12345 and -9 fill the two handler arguments that play no part in the reply. The calls
        // must be the same whatever they hold.
        ASSERT_TRUE(host.Issue(rules, CALLER, c.privateFlag, 12345, -9));
        EXPECT_EQ(Describe(host.Calls()), c.calls) << "privateFlag " << int(c.privateFlag);
    }
}

TEST_F(PluginReply, BodiesAreSentExactlyAsStored)
{
    TestHostConfig config;
    config.nicks = {{0, "Bot"}, {CALLER, "alice"}};
    host.Configure(config);
    // With "<Bot> " and the closing pipe the public reply comes to 6 + 5000 + 1 = 5007 bytes, and
    // a pipe in the middle must not end it early.
    std::string large(5000, 'x');
    large[4095] = '|';
    // This body already ends in a pipe and the reply still adds its own, so the message ends in
    // "x||".
    const std::string raw = "a|b$c\r\nsecond line\r\n|$To: x|";
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, the 5 would become part of the \xa3 escape.
    const std::string high = "caf\xe9 \xa3"
                             "5";
    StartWith({{"empty.trig", "empty", "about", "", ""},
               {"raw.trig", "raw", "about", "", raw},
               {"large.trig", "large", "about", "", large},
               {"high.trig", "high", "about", "", high}});

    struct Case {
        const char* word;
        std::string body;
    } cases[] = {{"empty", ""}, {"raw", raw}, {"large", large}, {"high", high}};
    for (const Case& c : cases) {
        int32_t id = host.CommandIdOf(c.word);
        ASSERT_NE(id, NO_REGISTRATION) << c.word;
        for (uint8_t privateFlag : {0, 1}) {
            host.ClearCalls();
            ASSERT_TRUE(host.Issue(id, CALLER, privateFlag));
            std::vector<HostCall> sent = host.CallsOf(HostCallKind::SendTo);
            ASSERT_EQ(sent.size(), 1u) << c.word << "\n" << Describe(host.Calls());
            std::string expected =
                privateFlag ? "$To: alice From: Bot $<Bot> " + c.body + "|" : "<Bot> " + c.body + "|";
            // Comparing by hand lets the message go through Describe, which writes line breaks and
            // other control bytes as visible escapes.
            EXPECT_TRUE(sent[0].text == expected)
                << c.word << " private " << int(privateFlag) << ": got " << Describe(sent);
            // The length leaves out any terminating zero: the empty body gives "<Bot> |", which is
            // 7.
            EXPECT_EQ(sent[0].length, static_cast<int32_t>(expected.size())) << c.word;
            EXPECT_EQ(sent[0].number, CALLER) << c.word;
        }
    }
}

TEST_F(PluginReply, UnknownCommandIdSendsNothingAndAsksNothing)
{
    Start();
    for (int32_t unknown : {rules + 1000, -1, rules - 1}) {
        host.ClearCalls();
        // Issue finds the handler by id and would return false for these ids. Going through the
        // first handler makes the plug-in itself face an id it does not know.
        ASSERT_TRUE(host.IssueThroughFirstHandler(unknown, CALLER, 0));
        ASSERT_TRUE(host.IssueThroughFirstHandler(unknown, CALLER, 1));
        EXPECT_EQ(Describe(host.Calls()), "") << "command id " << unknown;
    }
}

TEST_F(PluginReply, NoNickForTheSpeakerSendsNothingInEitherForm)
{
    Start({{CALLER, "alice"}});
    for (uint8_t privateFlag : {0, 1}) {
        host.ClearCalls();
        ASSERT_TRUE(host.Issue(rules, CALLER, privateFlag));
        // The log holds this one line in both forms, so the private form must stop before it asks
        // for the caller's nick.
        EXPECT_EQ(Describe(host.Calls()), "ClientNickFromId 0 = none") << "privateFlag " << int(privateFlag);
    }
}

TEST_F(PluginReply, NoNickForTheCallerMattersOnlyInThePrivateForm)
{
    Start({{0, "Lumbrel"}});
    // The host's answer is one byte: bits set above it say nothing.
    for (uint32_t highBits : {0u, 0xabcdef00u}) {
        TestHostConfig config;
        config.nicks = {{0, "Lumbrel"}};
        config.nickAnswerHighBits = highBits;
        // Changes the host's answers without loading the plug-in again. The registrations are kept
        // apart from the configuration, so rules is still a held id.
        host.Configure(config);

        host.ClearCalls();
        ASSERT_TRUE(host.Issue(rules, CALLER, 1));
        EXPECT_EQ(Describe(host.Calls()), "ClientNickFromId 0 = [Lumbrel]\nClientNickFromId 7 = none")
            << "high bits " << highBits;

        host.ClearCalls();
        ASSERT_TRUE(host.Issue(rules, CALLER, 0));
        EXPECT_EQ(Describe(host.Calls()), "ClientNickFromId 0 = [Lumbrel]\nSendTo 7 [<Lumbrel> Be nice.|] 19")
            << "high bits " << highBits;
    }
}

TEST_F(PluginReply, LongestNicksAreUsedWhole)
{
    // The host cuts a nick to HOST_NICK_BUFFER_SIZE - 1 bytes, so 43 must not exceed that.
    // Different letters would show the two nicks being swapped.
    const std::string speaker(43, 's'), caller(43, 'c');
    Start({{0, speaker}, {CALLER, caller}});
    ASSERT_TRUE(host.Issue(rules, CALLER, 1));
    std::vector<HostCall> sent = host.CallsOf(HostCallKind::SendTo);
    ASSERT_EQ(sent.size(), 1u) << Describe(host.Calls());
    EXPECT_EQ(sent[0].text, "$To: " + caller + " From: " + speaker + " $<" + speaker + "> Be nice.|");
}

TEST_F(PluginReply, EveryTriggerOfAListIsFound)
{
    TestHostConfig config;
    config.nicks = {{0, "Bot"}};
    host.Configure(config);
    ASSERT_TRUE(MakeTriggerFolder());
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(WriteTrigger("Plugins\\Lumbrels\\" + Numbered("t", i) + ".trig", Numbered("t", i), "about", "",
                                 Numbered("body ", i)));
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");

    for (int i = 0; i < 50; ++i) {
        std::string word = Numbered("t", i);
        // Looking the id up by word keeps the test free of the order in which the files are
        // loaded.
        int32_t id = host.CommandIdOf(word);
        ASSERT_NE(id, NO_REGISTRATION) << word;
        host.ClearCalls();
        // Client 3 has no nick, which does not matter because the public form asks only for the
        // speaker's.
        ASSERT_TRUE(host.Issue(id, 3, 0));
        std::vector<HostCall> sent = host.CallsOf(HostCallKind::SendTo);
        ASSERT_EQ(sent.size(), 1u) << word;
        EXPECT_EQ(sent[0].text, "<Bot> " + Numbered("body ", i) + "|") << word;
    }
}

// Ids are the host's business: any order, any value but -1. Should the host
// hand out one id twice, the trigger loaded first answers.
TEST_F(PluginReply, CommandIdsOfAnyValueAndOrderAreFound)
{
    TestHostConfig config;
    config.nicks = {{0, "Bot"}};
    // The keys count command registrations from 1: the first command gets 900, and the second and
    // the sixth both get 5. The lowest value is written as a subtraction because 2147483648 does
    // not fit a 32-bit int before the minus is applied.
    config.commandIds = {{1, 900}, {2, 5}, {3, -7}, {4, 2147483647}, {5, -2147483647 - 1}, {6, 5}};
    host.Configure(config);
    StartWith({{"a.trig", "a", "about", "", "reply a"},
               {"b.trig", "b", "about", "", "reply b"},
               {"c.trig", "c", "about", "", "reply c"},
               {"d.trig", "d", "about", "", "reply d"},
               {"e.trig", "e", "about", "", "reply e"},
               {"f.trig", "f", "about", "", "reply f"}});
    std::vector<HostCall> commands = host.CallsOf(HostCallKind::RegisterCommand);
    ASSERT_EQ(commands.size(), 6u);

    for (int32_t id : {900, -7, 2147483647, -2147483647 - 1, 5}) {
        // The first trigger, in load order, that was given this id.
        std::string word;
        // The log is in registration order, so the first match is the trigger loaded first. If the
        // files load from a to f, id 5 belongs to b and f, and b must answer.
        for (const HostCall& command : commands)
            if (command.result == id) {
                word = command.text;
                break;
            }
        ASSERT_FALSE(word.empty()) << id;
        host.ClearCalls();
        ASSERT_TRUE(host.Issue(id, CALLER, 0));
        EXPECT_EQ(Describe(host.CallsOf(HostCallKind::SendTo)), "SendTo 7 [<Bot> reply " + word + "|] 14")
            << "command id " << id;
    }
    host.ClearCalls();
    // 6 is only a key in commandIds, not an id given to a command, so Issue would find no handler
    // for it.
    ASSERT_TRUE(host.IssueThroughFirstHandler(6, CALLER, 0));
    EXPECT_EQ(Describe(host.Calls()), "") << "id 6 was never handed out";
}

// With no room for the reply the handler returns quietly, without letting
// the allocation failure reach the host; with room again it answers.
TEST_F(PluginReply, NoMemoryForTheReplySendsNothing)
{
    TestHostConfig config;
    config.nicks = {{0, "Bot"}, {CALLER, "alice"}};
    host.Configure(config);
    const std::string body(8 << 20, 'b');
    StartWith({{"big.trig", "big", "about", "", body}});
    int32_t id = host.CommandIdOf("big");
    ASSERT_NE(id, NO_REGISTRATION);
    host.ClearCalls();

    {
        AddressSpaceHog hog(1 << 20);
        ASSERT_GT(hog.BytesTaken(), 0u);
        ASSERT_TRUE(host.Issue(id, CALLER, 0));
        ASSERT_TRUE(host.Issue(id, CALLER, 1));
    }
    // One public and one private request give 1 + 2 lookups and no SendTo: the nicks are asked for
    // before the missing memory stops the reply.
    EXPECT_EQ(Describe(host.Calls()), "ClientNickFromId 0 = [Bot]\n"
                                      "ClientNickFromId 0 = [Bot]\n"
                                      "ClientNickFromId 7 = [alice]");

    host.ClearCalls();
    ASSERT_TRUE(host.Issue(id, CALLER, 0));
    std::vector<HostCall> sent = host.CallsOf(HostCallKind::SendTo);
    ASSERT_EQ(sent.size(), 1u);
    // EXPECT_EQ would print both strings on a mismatch, and each is over 8 MiB.
    EXPECT_TRUE(sent[0].text == "<Bot> " + body + "|") << "the reply after memory came back";
}

}  // namespace
