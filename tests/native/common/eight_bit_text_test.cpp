// The 8-bit text rules over the platform's code page (natively Latin-1,
// where "e" and U+0301 join): which character is the first one the code
// page cannot write, and how a name is shown.
#include "eight_bit_text.h"
#include "shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(std::wstring_view text)
{
    std::string out;
    for (wchar_t unit : text)
        AppendHexEscape(out, " ", static_cast<unsigned>(unit), 4);
    return out;
}

TEST(NativeEightBitText, TheFirstCharacterWithoutASpellingIsFoundWholeOrByItsAccent)
{
    struct Case {
        std::wstring text;
        std::size_t first;
    };
    const std::wstring aLongRun(4095, L'a');
    const Case cases[] = {
        {L"", 0},
        {L"plain", 5},
        {L"ab\u0436c", 2},
        {L"e\u0301x\u0436", 3},  // the letter and its accent are one
        {L"x\u0302y", 1},        // x is there, its accent is not
        {L"\u0436\u0301", 0},    // the letter is missing, not its accent
        {L"a\xD83D\xDE00z", 1},  // a pair is one character
        {std::wstring(5000, L'a') + L"\u0436", 5000},
        {aLongRun + L"e\u0301\u0436", 4097},  // a piece's end does not part a letter from its accent
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstCharacterWithoutEightBitSpelling(c.text), c.first) << Hex(c.text.substr(0, 8));
}

TEST(NativeEightBitText, ANameIsShownExactWhereTheCodePageWritesIt)
{
    struct Case {
        const wchar_t* name;
        std::string shown;
    };
    const Case cases[] = {
        {L"rules.trig", "rules.trig"},
        {L"a\u0436b.trig", "a\\u0436b.trig"},
        {L"e\u0301.trig", "\xE9.trig"},
        {L"x\u0302.trig", "x\\u0302.trig"},  // the accent alone is escaped
        {L"\u0436\u0301", "\\u0436\\u0301"},
        {L"\xD83D\xDE00", "\\ud83d\\ude00"},
        {L"tab\there\x7f", "tab\\there\\x7f"},
        {L"sub\\rules.trig", "sub\\rules.trig"},  // a path's separator stays single
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryNameText(c.name), c.shown) << Hex(c.name);
}

TEST(NativeEightBitText, TextIsSpeltOnlyWhenEveryCharacterHasItsOwnByte)
{
    std::string spelt = "left over";
    EXPECT_TRUE(ExactEightBitText(L"caf\u00e9 e\u0301", spelt));
    EXPECT_EQ(spelt, "caf\xE9 \xE9");
    EXPECT_FALSE(ExactEightBitText(L"\u0436", spelt));
    EXPECT_EQ(spelt, "") << "nothing is left from before";
}

}  // namespace
