// The one rule by which hubs take or refuse a command word, for every kind
// of byte a word can hold.
#include "command_word_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct WordCase {
    std::string word;
    bool taken;
    CommandWordRefusal refusal;
};

TEST(CommandWordRule, RefusesEmptyBlankControlAndTakenWordsOnly)
{
    const WordCase cases[] = {
        {"rules", false, CommandWordRefusal::None},
        {"rules", true, CommandWordRefusal::Taken},
        {"", false, CommandWordRefusal::Empty},
        {"", true, CommandWordRefusal::Empty},
        {"two words", false, CommandWordRefusal::Blank},
        {"two words", true, CommandWordRefusal::Blank},
        {" lead", false, CommandWordRefusal::Blank},
        {"trail ", false, CommandWordRefusal::Blank},
        {"tab\tword", false, CommandWordRefusal::Blank},
        {"line\nword", false, CommandWordRefusal::Blank},
        {"cr\rword", false, CommandWordRefusal::Blank},
        {std::string("nul\0word", 8), false, CommandWordRefusal::Blank},
        {"bell\x07", false, CommandWordRefusal::Blank},
        {"unit\x1f", false, CommandWordRefusal::Blank},
        {"del\x7f", false, CommandWordRefusal::Blank},
        // Typed as they are: clients escape "|" and "$", the hub reads them
        // back; 8-bit bytes are letters of the code page.
        {"a|b$c", false, CommandWordRefusal::None},
        {"!bang", false, CommandWordRefusal::None},
        {"caf\xe9", false, CommandWordRefusal::None},
        {"\x80\x81\x9f\xa0\xff", false, CommandWordRefusal::None},
        {"~", false, CommandWordRefusal::None},
        {std::string(255, 'w'), false, CommandWordRefusal::None},
    };
    for (const WordCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.word) + (c.taken ? " (taken)" : ""));
        EXPECT_EQ(CommandWordRefusalOf(c.word, c.taken), c.refusal);
    }
}

}  // namespace
