// Where the console cuts 8-bit text into pieces: never inside a character
// of two bytes (code page 932's lead bytes here) nor inside a UTF-8 one.
#include "whole_characters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A trail byte can fall in these ranges too. In "\x82\x82a" the second 0x82 answers true here
// though it ends a pair, so the answer counts only for a byte at which a character starts.
bool Lead932(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// For the single-byte cases, where "\x82\xA0\x82\xA0" may end after 3 bytes, and for UTF-8, whose
// own bytes show where a character begins.
bool NoLeadBytes(unsigned char)
{
    return false;
}

TEST(NativeWholeCharacters, APieceEndsBetweenWholeCharacters)
{
    struct Case {
        const char* what;
        CodePageBytes codePage;
        std::string text;
        std::size_t most;
        // Zero is a valid answer: the pair "\x82\xA0" does not fit into 1 byte.
        std::size_t bytes;
    };
    // Some literals are split because a hex escape takes every hex digit after it: "\xA0b" would
    // be one escape. Bytes that form no whole character, a lone lead or bare continuation bytes,
    // still count up to the limit.
    const Case cases[] = {
        {"single-byte", {false, NoLeadBytes}, "abcdef", 4, 4},
        {"single-byte, 8-bit", {false, NoLeadBytes}, "\x82\xA0\x82\xA0", 3, 3},
        {"shorter than the piece", {false, Lead932}, "ab", 4, 2},
        {"a pair whole",
         {false, Lead932},
         "a\x82\xA0"
         "b",
         3,
         3},
        {"a pair not parted",
         {false, Lead932},
         "a\x82\xA0"
         "b",
         2,
         1},
        {"a pair first",
         {false, Lead932},
         "\x82\xA0"
         "b",
         1,
         0},
        {"a lone lead byte at the end", {false, Lead932}, "ab\x82", 3, 3},
        {"a trail byte that looks like a lead",
         {false, Lead932},
         "\x82\x82"
         "a",
         2,
         2},
        {"UTF-8 shorter than the piece", {true, NoLeadBytes}, "a\xC3\xA9", 3, 3},
        {"UTF-8 not parted",
         {true, NoLeadBytes},
         "a\xC3\xA9"
         "b",
         2,
         1},
        {"UTF-8 of three bytes",
         {true, NoLeadBytes},
         "ab\xE3\x81\x82"
         "c",
         4,
         2},
        {"UTF-8 whole",
         {true, NoLeadBytes},
         "ab\xE3\x81\x82"
         "c",
         5,
         5},
        {"continuation bytes only", {true, NoLeadBytes}, "\x80\x80\x80\x80", 2, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WholeCharacters(c.text, c.most, c.codePage), c.bytes) << c.what;
}

}  // namespace
