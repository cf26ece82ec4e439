// The texts the plug-in hands the host for a trigger, byte for byte.
#include "trigger_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NativeTriggerTexts, HelpLineIsTheWordThreeTabsADashAndTheDescription)
{
    struct Case {
        std::string name, description, text;
    };
    // The last row joins two texts of 255 characters: 1 + 255 + 5 + 255 gives 516, and none may be
    // cut.
    const Case cases[] = {
        {"rules", "The hub's rules", "!rules\t\t\t-\tThe hub's rules"},
        {"a|b$", "c|d$", "!a|b$\t\t\t-\tc|d$"},  // a help line is not a protocol message: nothing escaped
        {"", "", "!\t\t\t-\t"},
        {std::string(255, 'w'), std::string(255, 'd'),
         "!" + std::string(255, 'w') + "\t\t\t-\t" + std::string(255, 'd')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeHelpText(c.name, c.description), c.text) << c.name;
    }
}

TEST(NativeTriggerTexts, MenuEntryEscapesTheTwoReservedCharactersOfTitleAndWord)
{
    struct Case {
        std::string title, name, text;
    };
    // In title and word, | becomes &#124; and $ becomes &#36;, so "Prices | in $" turns into
    // "Prices &#124; in &#36;". The chat line inside the entry ends in an escaped | as well, which
    // leaves the last character as the only bare | in the text. Bytes above 0x7F, such as \xe9,
    // pass unchanged.
    const Case cases[] = {
        {"Hub rules", "rules", "$UserCommand 1 1 Hub rules$<%[mynick]> !rules&#124;|"},
        {"Prices | in $", "price", "$UserCommand 1 1 Prices &#124; in &#36;$<%[mynick]> !price&#124;|"},
        {"||", "$$", "$UserCommand 1 1 &#124;&#124;$<%[mynick]> !&#36;&#36;&#124;|"},
        {"&#124;", "x", "$UserCommand 1 1 &#124;$<%[mynick]> !x&#124;|"},  // an escape as text stays as it is
        {"caf\xe9", "f\xe4q", "$UserCommand 1 1 caf\xe9$<%[mynick]> !f\xe4q&#124;|"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComposeUserCommandText(c.title, c.name), c.text) << c.title;
    }
}

TEST(NativeTriggerTexts, RepliesInMainChatAndInPrivate)
{
    struct Case {
        bool isPrivate;
        std::string recipient, speaker, body, reply;
    };
    // A private reply names the speaker twice, after "From:" and again between the angle brackets.
    // Empty names and bodies leave their places empty, and the separators stay.
    const Case cases[] = {
        {false, "", "Bot", "Be nice.", "<Bot> Be nice.|"},
        {false, "", "Bot", "a|b\r\nc", "<Bot> a|b\r\nc|"},  // the body goes as it is
        {false, "", "", "", "<> |"},
        {true, "alice", "Bot", "Be nice.", "$To: alice From: Bot $<Bot> Be nice.|"},
        {true, "", "Bot", "x", "$To:  From: Bot $<Bot> x|"},
    };
    for (const Case& c : cases) {
        // The recipient goes into the private form only, so the public rows leave it empty.
        EXPECT_EQ(c.isPrivate ? ComposePrivateReply(c.recipient, c.speaker, c.body)
                              : ComposePublicReply(c.speaker, c.body),
                  c.reply)
            << c.body;
    }
}

}  // namespace
