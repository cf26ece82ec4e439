// The menu entry's text: "|" and "$" in the title or the command word are
// written as "&#124;" and "&#36;", so that each trigger gives one
// well-formed $UserCommand; the help line, the command word and the reply
// keep those characters as they are.
#include "plugin_fixture.h"

namespace {

TEST_F(PluginTest, PipesAndDollarsInTheMenuEntryAreEscaped)
{
    struct Case {
        const char* file;
        std::string name;
        std::string title;
        std::string userCommand;
    } cases[] = {
        {"plain.trig", "rules", "Rules", "$UserCommand 1 1 Rules$<%[mynick]> !rules&#124;|"},
        {"pipe.trig", "faq", "Rules | FAQ", "$UserCommand 1 1 Rules &#124; FAQ$<%[mynick]> !faq&#124;|"},
        {"dollar.trig", "price", "Price in $", "$UserCommand 1 1 Price in &#36;$<%[mynick]> !price&#124;|"},
        {"word.trig", "a|b$c", "Odd word", "$UserCommand 1 1 Odd word$<%[mynick]> !a&#124;b&#36;c&#124;|"},
        {"runs.trig", "$$", "|$$||", "$UserCommand 1 1 &#124;&#36;&#36;&#124;&#124;$<%[mynick]> !&#36;&#36;&#124;|"},
        // Nothing else is touched: not "&", not the client's own escapes,
        // not "<", ">", "%[mynick]" or bytes above 127.
        {"others.trig", "r&d", "R&D <x> &#124; %[mynick] \xe9",
         "$UserCommand 1 1 R&D <x> &#124; %[mynick] \xe9$<%[mynick]> !r&d&#124;|"},
    };

    ASSERT_TRUE(MakeTriggerFolder());
    for (const Case& c : cases)
        ASSERT_TRUE(WriteTrigger(std::string("Plugins\\Lumbrels\\") + c.file, c.name, "about " + c.name + " |$",
                                 c.title, "body |$ " + c.name))
            << c.file;
    TestHostConfig config;
    config.nicks = {{0, "Bot"}};
    host.Configure(config);
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");

    std::vector<HostCall> calls = host.Calls();
    for (const Case& c : cases) {
        std::vector<HostCall> run = LoadCallsOf(calls, c.name);
        ASSERT_EQ(run.size(), 3u) << c.file << "\n" << Describe(calls);
        EXPECT_EQ(run[0].text, c.name) << c.file;
        EXPECT_EQ(run[1].text, "!" + c.name + "\t\t\t-\tabout " + c.name + " |$") << c.file;
        EXPECT_EQ(run[2].text, c.userCommand) << c.file;

        host.ClearCalls();
        ASSERT_TRUE(host.Issue(run[0].result, 5, 0)) << c.file;
        std::vector<HostCall> sent = host.CallsOf(HostCallKind::SendTo);
        ASSERT_EQ(sent.size(), 1u) << c.file;
        EXPECT_EQ(sent[0].text, "<Bot> body |$ " + c.name + "|") << c.file;
    }
}

}  // namespace
