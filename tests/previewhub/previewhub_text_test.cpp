// The hub's own pure parts: the key it checks, how it cuts the byte stream
// into messages and takes them apart, which nicks it accepts, and its
// registry of what the plug-in registered, and what its log makes of
// client bytes.
#include "lock_key.h"
#include "log_text.h"
#include "nmdc_text.h"
#include "registrations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

struct KeyCase {
    const char* what;
    std::string lock;
    // The expected key in its escaped form. A zero byte is written /%DCN000%/, so a key holds no
    // NUL and a plain literal carries it whole into the string.
    std::string key;
};

// A key byte is the lock byte XOR the one before it; the first is lock[0] XOR the last two bytes
// XOR 5; then the two halves of the byte swap. For "AB" the first is 0x41^0x42^0x41^5 = 0x47,
// swapped 0x74 or "t", and the second is 0x42^0x41 = 0x03, swapped 0x30 or "0". The results 0, 5,
// 36, 96, 124 and 126 are written as /%DCNnnn%/.
TEST(PreviewHubKey, MatchesTheStandardAlgorithmIncludingItsEscapes)
{
    // Expected keys worked out apart from the hub's code.
    const KeyCase cases[] = {
        {"two bytes", "AB", "t0"},
        {"a zero byte", "AAB", "t/%DCN000%/0"},
        {"124, the message end", "AB\x85", "80/%DCN124%/"},
        {"5, 36, 96 and 126", "\x10@\x02\x04\xe3", "//%DCN005%//%DCN036%//%DCN096%//%DCN126%/"},
        {"a full lock", "EXTENDEDPROTOCOLABCABCABCABCABCABC",
         "\x14\xd1\xc0\x11\xb0\xa0\x10\x10"
         "A \xd1\xb1\xb1\xc0\xc0"
         "0\xd0"
         "0\x10 0\x10 0\x10 0\x10 0\x10 0\x10"},
    };
    // In the fourth case the leading slash is a key byte of its own, 0x10^0xE3^0x04^5 = 0xF2,
    // swapped 0x2F; the escapes begin after it.
    for (const KeyCase& c : cases)
        EXPECT_EQ(KeyFromLock(c.lock), c.key) << c.what;
}

// Letters alone also mean no blank in the lock: ReceivedLock in raw_client.cpp ends the lock at
// the first blank after "$Lock ".
TEST(PreviewHubKey, LocksDifferAndHoldOnlyLettersAfterTheirPrefix)
{
    std::set<std::string> seen;
    // Both ends of the 32-bit range and the neighbours 0, 1 and 2, which would give equal locks if
    // the low bits were dropped.
    for (uint32_t value : {0u, 1u, 2u, 12345u, 0xFFFFFFFFu}) {
        std::string lock = MakeLock(value);
        EXPECT_TRUE(lock.starts_with("EXTENDEDPROTOCOL")) << lock;
        EXPECT_EQ(lock.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << lock;
        seen.insert(lock);
    }
    // A set keeps one copy of equal locks, so five values leave five entries only if no two locks
    // are the same.
    EXPECT_EQ(seen.size(), 5u);
}

// TakeMessage over the whole of pending, as the hub reads: every complete
// message out, the unfinished rest kept; false on one over the bound.
bool TakeMessages(std::string& pending, std::vector<std::string>& messages, std::size_t maxSize)
{
    // Both offsets count from the front of pending, so they hold only while nothing is erased
    // there. They start at 0 in each call because the last call removed what it had taken.
    std::size_t start = 0;
    std::size_t searched = 0;
    std::string_view message;
    MessageTake take;
    // The loop ends on None as well as on TooLong, and take keeps which it was for the return
    // value. The message is a view, so it is copied out before the erase below moves the bytes.
    while ((take = TakeMessage(pending, start, searched, maxSize, message)) == MessageTake::Taken)
        messages.emplace_back(message);
    pending.erase(0, start);
    return take != MessageTake::TooLong;
}

TEST(PreviewHubMessages, AreCutAtEachBarAndTheUnfinishedRestIsKept)
{
    // The two bars in a row enclose an empty message, which comes out as "" and is not skipped.
    std::string pending = "$Key abc|$ValidateNick alice||<alice> hal";
    std::vector<std::string> messages;
    ASSERT_TRUE(TakeMessages(pending, messages, 100));
    EXPECT_EQ(messages, (std::vector<std::string>{"$Key abc", "$ValidateNick alice", ""}));
    EXPECT_EQ(pending, "<alice> hal");

    pending += "f a line|";
    // TakeMessages appends, so without this the first three messages would still be in the list.
    messages.clear();
    ASSERT_TRUE(TakeMessages(pending, messages, 100));
    EXPECT_EQ(messages, (std::vector<std::string>{"<alice> half a line"}));
    EXPECT_EQ(pending, "");
}

TEST(PreviewHubMessages, OverTheBoundWhetherFinishedOrNot)
{
    struct Case {
        const char* what;
        std::string pending;
        // The bound counts the message without its bar: ten bytes and a bar pass a bound of 10.
        // Eleven bytes fail even with no bar yet, so an endless message is refused before its end
        // comes.
        bool within;
    };
    const Case cases[] = {
        {"complete, exactly the bound", std::string(10, 'x') + "|", true},
        {"complete, one byte over", std::string(11, 'x') + "|", false},
        {"unfinished, exactly the bound", std::string(10, 'x'), true},
        {"unfinished, one byte over", std::string(11, 'x'), false},
        {"short ones, then one over", "a|b|" + std::string(11, 'x') + "|c|", false},
    };
    for (const Case& c : cases) {
        // A copy, because TakeMessages erases what it took from the string it is given and the
        // cases are const.
        std::string pending = c.pending;
        std::vector<std::string> messages;
        EXPECT_EQ(TakeMessages(pending, messages, 10), c.within) << c.what;
    }
}

// A message that comes in pieces is searched for its end once: the search
// goes on where the last one stopped, and from there only.
TEST(PreviewHubMessages, TheSearchGoesOnWhereItStopped)
{
    struct Case {
        const char* what;
        std::string pending;
        std::size_t start;
        std::size_t searched;  // as the last search left it
        MessageTake take;
        std::string message;
        // After None this is the size of pending; after Taken it is one past the bar that was
        // found.
        std::size_t searchedAfter;
    };
    // In "<a> half|" the bar is at index 8, so a search from 7 finds it and leaves 9. In "a|bc|d"
    // with start 2 the bar at 4 ends "bc" and leaves 5; the bar at 1 lies before start and plays
    // no part.
    const Case cases[] = {
        {"unfinished: searched to its end", "<a> hal", 0, 0, MessageTake::None, "", 7},
        {"the rest came: found past the old end", "<a> half|", 0, 7, MessageTake::Taken, "<a> half", 9},
        // Only the contract makes the first "|" invisible: a search from the
        // start would take "x".
        {"a bar before where it stopped is not searched again", "x|yz|", 0, 2, MessageTake::Taken, "x|yz", 5},
        {"start past searched: from start", "a|bc|d", 2, 0, MessageTake::Taken, "bc", 5},
    };
    for (const Case& c : cases) {
        std::size_t start = c.start;
        std::size_t searched = c.searched;
        std::string_view message;
        EXPECT_EQ(TakeMessage(c.pending, start, searched, 100, message), c.take) << c.what;
        EXPECT_EQ(std::string(message), c.message) << c.what;
        EXPECT_EQ(searched, c.searchedAfter) << c.what;
    }
}

// The bytes of two code pages as the log takes them: 1252, which leaves
// 0x81 0x8D 0x8F 0x90 0x9D undefined (they convert to C1 controls) and has
// characters for the rest of 0x80-0x9F; and one shaped like the double-byte
// code page 932, whose lead bytes are 0x81-0x9F and 0xE0-0xFC.
LogBytes Windows1252Bytes()
{
    // From 0xA0 on, 1252 has the characters of the same numbers.
    LogBytes bytes{};
    // Bytes that equal their character's number are classified by the code under test, so 0x7F,
    // 0xA0 and 0xAD come out as controls here. The block 0x80-0x9F has other numbers in 1252 and
    // is set to Shown at first.
    for (unsigned byte = 0; byte < 256; ++byte)
        bytes[byte] = byte < 0x80 || byte >= 0xA0 ? LogByteForCharacter(byte) : LogByte::Shown;
    // This must follow the loop, which has just marked these five as Shown.
    for (unsigned undefined : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
        bytes[undefined] = LogByte::Control;
    return bytes;
}

LogBytes DoubleByteBytes()
{
    LogBytes bytes = Windows1252Bytes();
    // Only the ASCII half of the 1252 table survives. 0xA0 and 0xAD, controls there, become Shown
    // here, and so do 0x80 and 0xFD-0xFF, which are no lead bytes.
    for (unsigned byte = 0x80; byte < 256; ++byte)
        bytes[byte] = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? LogByte::Lead : LogByte::Shown;
    return bytes;
}

TEST(PreviewHubLogText, WhatIsAControlInTheCodePageIsEscapedAndNoEscapeIsCut)
{
    const LogBytes cp1252 = Windows1252Bytes();
    const LogBytes doubleByte = DoubleByteBytes();
    struct Case {
        const char* what;
        // A reference, so the two tables above must live as long as the cases do.
        const LogBytes& bytes;
        std::string text;
        // The size of the output buffer with the closing NUL counted in. "ab" and one escape need
        // 2 + 4 + 1 = 7 bytes, so at 6 the escape is left out whole; three escaped UTF-8 bytes
        // after "ab" need 2 + 12 + 1 = 15.
        std::size_t room;
        std::string written;
    };
    // Some literals are split because a \x escape takes every hex digit that follows: "\xad"
    // joined to "b" would be read as one number. A lead byte with no valid second byte after it is
    // escaped by itself, and the byte that follows is then judged on its own.
    const Case cases[] = {
        {"plain text and the upper half past C1", cp1252, "alice \\ \\x41 \xe9\xff\xa1", 64,
         "alice \\ \\x41 \xe9\xff\xa1"},
        {"the no-break space and the soft hyphen, which show as a blank or nothing", cp1252,
         "Bot\xa0 a\xad"
         "b",
         64, "Bot\\xA0 a\\xADb"},
        {"CR LF", cp1252, "a\r\nb", 64, "a\\x0D\\x0Ab"},
        {"ESC, BEL, NUL", cp1252, std::string("\x1b[2J\x07\0", 6), 64, "\\x1B[2J\\x07\\x00"},
        {"DEL and the bytes 1252 leaves undefined, which convert to C1 controls", cp1252, "\x7f\x81\x8d\x8f\x90\x9d",
         64, "\\x7F\\x81\\x8D\\x8F\\x90\\x9D"},
        {"the characters 1252 has from 0x80 to 0x9F", cp1252, "\x80\x82\x96\x9b\x9f", 64, "\x80\x82\x96\x9b\x9f"},
        {"an escape among them", cp1252, "\x80\x1b[2J\x9b", 64, "\x80\\x1B[2J\x9b"},
        {"cut before an escape that does not fit", cp1252, "ab\n", 6, "ab"},
        {"an escape that just fits", cp1252, "ab\n", 7, "ab\\x0A"},
        {"cut in plain text", cp1252, "abcdef", 4, "abc"},
        {"no room", cp1252, "abc", 1, ""},
        {"double-byte characters whole, a second byte that is \"\\\" or \"|\" among them", doubleByte,
         "a\x82\xa0\x95\\\x83|b", 64, "a\x82\xa0\x95\\\x83|b"},
        {"a lead byte before a control, before DEL and at the end", doubleByte, "\x82\n\x82\x7f\x82", 64,
         "\\x82\\x0A\\x82\\x7F\\x82"},
        {"a double-byte character that does not fit whole", doubleByte, "ab\x82\xa0", 4, "ab"},
        // Written in UTF-8, what shows as nothing is escaped whatever the
        // code page: a client or terminal reading UTF-8 would show nothing.
        {"a zero-width space", cp1252, "Bot\xe2\x80\x8b", 64, "Bot\\xE2\\x80\\x8B"},
        {"a right-to-left override and a byte order mark", cp1252,
         "\xef\xbb\xbf"
         "a\xe2\x80\xae"
         "b",
         64, "\\xEF\\xBB\\xBFa\\xE2\\x80\\xAEb"},
        {"a no-break space, a line separator, a tag", cp1252, "a\xc2\xa0\xe2\x80\xa8\xf3\xa0\x80\x81", 64,
         "a\\xC2\\xA0\\xE2\\x80\\xA8\\xF3\\xA0\\x80\\x81"},
        {"a C1 control", cp1252,
         "a\xc2\x9b"
         "2J",
         64, "a\\xC2\\x9B2J"},
        {"visible UTF-8 as it is", cp1252, "caf\xc3\xa9 \xe2\x82\xac", 64, "caf\xc3\xa9 \xe2\x82\xac"},
        {"a cut, overlong or surrogate form is no hidden character", cp1252, "\xe2\x80 \xe0\x80\x8b \xed\xb0\x80", 64,
         "\xe2\x80 \xe0\x80\x8b \xed\xb0\x80"},
        {"a hidden sequence whole or not at all", cp1252, "ab\xe2\x80\x8b", 14, "ab"},
        {"a hidden sequence that just fits", cp1252, "ab\xe2\x80\x8b", 15, "ab\\xE2\\x80\\x8B"},
        {"a hidden sequence is no double-byte character, nor does a lead byte take its first byte", doubleByte,
         "\xe2\x80\x8b \x82\xe2\x80\x8b", 64, "\\xE2\\x80\\x8B \\x82\\xE2\\x80\\x8B"},
    };
    for (const Case& c : cases) {
        // The filler shows that the NUL checked below was written by EscapeForLog and was not
        // there before.
        std::string out(c.room, '#');
        const std::size_t used = EscapeForLog(c.text, out.data(), out.size(), c.bytes);
        EXPECT_EQ(std::string(out.data(), used), c.written) << c.what;
        EXPECT_EQ(out[used], '\0') << c.what;
    }
}

std::string Repeated(const char* text, int times)
{
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// A client's text in a log line: escaped as any text, and a backslash it
// typed written \x5C, so that "\xA0" typed by hand does not read as the
// log's escape of a no-break space; a double-byte character whose second
// byte is 0x5C stays whole.
TEST(PreviewHubLogText, ABackslashAClientTypedIsEscaped)
{
    const LogBytes cp1252 = Windows1252Bytes();
    const LogBytes doubleByte = DoubleByteBytes();
    struct Case {
        const char* what;
        const LogBytes& bytes;
        std::string text;
        std::string logged;
    };
    // The last case needs 400 bytes for 100 backslashes. 63 escapes take 252 and a 64th would make
    // 256, past the 255 that fit, so the text ends after the 63rd.
    const Case cases[] = {
        {"an escape typed by hand", cp1252, "Bot\\xA0", "Bot\\x5CxA0"},
        {"beside a real no-break space", cp1252, "Bot\xa0\\", "Bot\\xA0\\x5C"},
        {"a path", cp1252, "C:\\hub", "C:\\x5Chub"},
        {"a NUL among them", cp1252, std::string("a\0\\", 3), "a\\x00\\x5C"},
        {"the second byte of a double-byte character", doubleByte, "\x95\\x41\\", "\x95\\x41\\x5C"},
        {"a hidden UTF-8 sequence", cp1252, "Bot\xe2\x80\x8b", "Bot\\xE2\\x80\\x8B"},
        {"cut past 255 bytes at a whole escape", cp1252, std::string(100, '\\'), Repeated("\\x5C", 63)},
    };
    for (const Case& c : cases) {
        // ForLog escapes backslashes and EscapeForLog leaves them alone, which is what lets the
        // result go through the second unchanged. If both escaped them, \x5C would become \x5Cx5C.
        const LoggedText logged = ForLog(c.text, c.bytes);
        EXPECT_EQ(std::string(logged.text), c.logged) << c.what;
        // Passed to a line, it is escaped no further.
        char line[1024];
        EXPECT_EQ(std::string(line, EscapeForLog(logged.text, line, sizeof line, c.bytes)), c.logged) << c.what;
    }
}

// Characters that show as nothing or as a plain blank are not visible
// characters: the log escapes them as it does controls.
TEST(PreviewHubLogText, WhatShowsAsNothingOrABlankIsNotShown)
{
    struct Case {
        // Wide enough for code points above 0xFFFF, such as 0x1F600, which a 16-bit wchar_t could
        // not hold.
        unsigned codePoint;
        LogByte taken;
    };
    // Several pairs mark the edge of a range: 0x2800 is hidden and 0x2801 shown, 0xFE0F hidden and
    // 0xFE10 shown. The plain blank 0x20 is shown, unlike the wider blanks 0xA0 and 0x3000.
    const Case cases[] = {
        {0x41, LogByte::Shown},      {0x20, LogByte::Shown},      {0xE9, LogByte::Shown},
        {0x20AC, LogByte::Shown},    {0x0E01, LogByte::Shown},    {0x1B, LogByte::Control},
        {0x85, LogByte::Control},    {0xA0, LogByte::Control},    {0xAD, LogByte::Control},
        {0x200B, LogByte::Control},  {0x200E, LogByte::Control},  {0x200F, LogByte::Control},
        {0x202E, LogByte::Control},  {0x2060, LogByte::Control},  {0x3000, LogByte::Control},
        {0xFEFF, LogByte::Control},  {0x2028, LogByte::Control},  {0x2029, LogByte::Control},
        {0x2066, LogByte::Control},  {0x180E, LogByte::Control},  {0xFE0F, LogByte::Control},
        {0xFFF9, LogByte::Control},  {0x2800, LogByte::Control},  {0xE0001, LogByte::Control},
        {0xE007F, LogByte::Control}, {0xE0100, LogByte::Control}, {0x1D173, LogByte::Control},
        {0x2030, LogByte::Shown},    {0x2801, LogByte::Shown},    {0xFE10, LogByte::Shown},
        {0x1F600, LogByte::Shown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogByteForCharacter(c.codePoint), c.taken) << std::hex << c.codePoint;
}

// Nicks a reader cannot tell apart, in 1252 and in a double-byte code page.
TEST(PreviewHubMessages, NicksThatLookAlikeAreTheSameButForHiddenBytesEndBlanksAndCase)
{
    const LogBytes cp1252 = Windows1252Bytes();
    const LogBytes doubleByte = DoubleByteBytes();
    struct Case {
        const char* a;
        const char* b;
        const LogBytes& bytes;
        bool alike;
    };
    // Hidden characters are ignored wherever they stand, but plain blanks only at the ends, so "
    // Bot " matches and "B ot" does not. Two nicks of nothing but hidden bytes are alike. The same
    // byte 0xA0 is hidden in 1252 and counts as part of a character after the lead byte 0x82.
    const Case cases[] = {
        {"Bot", "Bot", cp1252, true},
        {"Bot", "bOT", cp1252, true},
        {"Bot", "Bot\xa0", cp1252, true},
        {"Bot",
         "\xa0\xa0"
         "Bot",
         cp1252, true},
        {"Bot", "B\xado\x9dt", cp1252, true},
        {"Bot", " Bot ", cp1252, true},
        {"Bot", "B ot", cp1252, false},
        {"Bot", "Bot2", cp1252, false},
        {"Bot", "B\xf6t", cp1252, false},
        {"Bot", "Bot\x80", cp1252, false},  // "€" is shown
        {"\xa0", "\xad", cp1252, true},
        {"a\x82\xa0", "a", doubleByte, false},  // a double-byte character, whole
        {"a\x82\xa0", "a\x82\xa0", doubleByte, true},
        // Invisible characters written in UTF-8, in any code page.
        {"Bot", "Bot\xe2\x80\x8b", cp1252, true},  // zero-width space
        {"Bot", "B\xe2\x80\xaeot", cp1252, true},  // right-to-left override
        {"Bot",
         "\xef\xbb\xbf"
         "Bot",
         cp1252, true},                            // byte order mark
        {"Bot", "Bot\xc2\xa0", cp1252, true},      // no-break space
        {"Bot", "Bot\xe2\x80\xa8", cp1252, true},  // line separator
        {"Bot", "Bot\xe2\x80\xa9", cp1252, true},  // paragraph separator
        {"Bot", "Bo\xe2\x81\xa6t", cp1252, true},  // left-to-right isolate
        {"Bot", "Bot\xe2\x80\x8b", doubleByte, true},
        {"Bot", "B\xc3\xb6t", cp1252, false},   // "ö" is shown
        {"Bot", "Bot\xe2\x80", cp1252, false},  // a cut sequence shows
        {"Bot", "Bot\\xA0", cp1252, false},     // typed by hand
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookAlikeNicks(c.a, c.b, c.bytes), c.alike) << c.a << " / " << c.b;
}

TEST(PreviewHubMessages, ChatAndPrivateMessagesAreTakenApart)
{
    ChatLine line;
    ASSERT_TRUE(ParseChatLine("<alice> !rules now", line));
    EXPECT_EQ(line.nick, "alice");
    EXPECT_EQ(line.text, "!rules now");
    // The same line is used again, so the empty text also shows that the parser replaces what the
    // call before left in it.
    ASSERT_TRUE(ParseChatLine("<alice>", line));
    EXPECT_EQ(line.text, "");
    EXPECT_FALSE(ParseChatLine("<> hi", line));
    EXPECT_FALSE(ParseChatLine("alice hi", line));

    PrivateMessage pm;
    // The sender stands in the message twice, after "From:" and in the angle brackets; each is
    // kept in its own field, and the parser does not merge them.
    ASSERT_TRUE(ParsePrivateMessage("$To: Bot From: alice $<alice> !rules", pm));
    EXPECT_EQ(pm.to, "Bot");
    EXPECT_EQ(pm.from, "alice");
    EXPECT_EQ(pm.line.nick, "alice");
    EXPECT_EQ(pm.line.text, "!rules");
    EXPECT_FALSE(ParsePrivateMessage("$To: Bot From: alice <alice> x", pm)) << "no $ before the chat line";
    EXPECT_FALSE(ParsePrivateMessage("$To:  From: alice $<alice> x", pm)) << "no target";

    // The nick ends at a blank or, with no description, at the "$" of the next line. Without
    // "$ALL" the result is empty.
    EXPECT_EQ(MyInfoNick("$MyINFO $ALL alice some text$ $LAN(T3)\x01$$0$"), "alice");
    EXPECT_EQ(MyInfoNick("$MyINFO $ALL alice$ $$$0$"), "alice");
    EXPECT_EQ(MyInfoNick("$MyINFO alice x"), "");
    EXPECT_EQ(MessageCommand("$Key a b"), "$Key");
    // The arguments begin after the first blank and keep the blanks within them.
    EXPECT_EQ(MessageArguments("$Key a b"), "a b");
    EXPECT_EQ(MessageArguments("$GetNickList"), "");
}

TEST(PreviewHubMessages, CommandWordsEndAtAnyBlankAndEscapesRoundTrip)
{
    EXPECT_EQ(FirstWord("!rules please"), "!rules");
    EXPECT_EQ(FirstWord("!rules\tplease"), "!rules");
    EXPECT_EQ(FirstWord("!rules\r\nplease"), "!rules");
    EXPECT_EQ(FirstWord("!rules"), "!rules");
    // The ampersand is not escaped, so "c&d" passes through both ways as it is, and the incomplete
    // "&#12" is left alone by UnescapeChatText.
    EXPECT_EQ(EscapeChatText("a|b$c&d"), "a&#124;b&#36;c&d");
    EXPECT_EQ(UnescapeChatText("a&#124;b&#36;c&d&#12"), "a|b$c&d&#12");
}

TEST(PreviewHubNicks, AcceptableNicksFitTheNickBufferAndHoldNoProtocolCharacters)
{
    struct Case {
        std::string nick;
        bool acceptable;
    };
    // 43 bytes is the longest nick accepted and 44 is refused; bytes above 0x7F are allowed. The
    // last case passes its length, since a string made up to the NUL would be the acceptable
    // "nul".
    const Case cases[] = {
        {"alice", true},
        {std::string(43, 'n'), true},
        {"\xe9l\xe8ve", true},
        {"", false},
        {std::string(44, 'n'), false},
        {"two words", false},
        {"dollar$", false},
        {"bar|", false},
        {"<angle>", false},
        {"tab\tnick", false},
        {std::string("nul\0x", 5), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptableNick(c.nick), c.acceptable) << "nick \"" << c.nick << "\"";
    EXPECT_TRUE(SameNick("Alice", "aLICE"));
    EXPECT_FALSE(SameNick("alice", "alice2"));
    EXPECT_FALSE(SameNick("\xc9", "\xe9")) << "only ASCII letters fold";
}

// Stands in wherever a handler that is not null is needed; the tests register it and do not call
// it.
void __stdcall NoHandler(int32_t, int32_t, int32_t, int32_t, uint8_t)
{
}

TEST(PreviewHubRegistrations, RefuseWordsThatCannotBeTypedOrAreTaken)
{
    Registrations r;
    int32_t rules = AddCommand(r, "rules", NoHandler);
    EXPECT_NE(rules, NO_REGISTRATION);
    // "rules" is refused as taken, the others as empty or as holding a blank or a control
    // character, DEL included.
    for (const char* word : {"rules", "", "two words", "tab\tword", "line\nword", "bell\x07", "del\x7f"})
        EXPECT_EQ(AddCommand(r, word, NoHandler), NO_REGISTRATION) << "word \"" << word << "\"";
    EXPECT_EQ(AddCommand(r, "other", nullptr), NO_REGISTRATION) << "no handler";
    EXPECT_NE(AddCommand(r, "Rules", NoHandler), NO_REGISTRATION) << "words match exactly, case included";
    // Protocol characters are no obstacle in a word: in chat they travel as &#124; and &#36;, the
    // forms UnescapeChatText turns back.
    EXPECT_NE(AddCommand(r, "a|b$c", NoHandler), NO_REGISTRATION);
    EXPECT_EQ(AddHelpLine(r, "EN", ""), NO_REGISTRATION);
    EXPECT_EQ(AddUserCommand(r, ""), NO_REGISTRATION);
}

TEST(PreviewHubRegistrations, EachKindIsRemovedOnlyByItsOwnIdAndOnlyOnce)
{
    Registrations r;
    int32_t command = AddCommand(r, "rules", NoHandler);
    int32_t help = AddHelpLine(r, "EN", "!rules\t\t\t-\tRules");
    int32_t menu = AddUserCommand(r, "$UserCommand 1 1 Rules$<%[mynick]> !rules&#124;|");
    EXPECT_EQ((std::set<int32_t>{command, help, menu}).size(), 3u) << "ids are shared by all kinds";

    // Each id exists but belongs to another kind, so the call must fail and, as the sum below
    // shows, leave all three entries in place.
    EXPECT_FALSE(RemoveCommand(r, help));
    EXPECT_FALSE(RemoveHelpLine(r, menu));
    EXPECT_FALSE(RemoveUserCommand(r, command));
    EXPECT_EQ(r.commands.size() + r.helpLines.size() + r.userCommands.size(), 3u);

    EXPECT_TRUE(RemoveCommand(r, command));
    EXPECT_EQ(FindCommand(r, "rules"), nullptr);
    EXPECT_FALSE(RemoveCommand(r, command)) << "removed already";
    EXPECT_TRUE(RemoveHelpLine(r, help));
    EXPECT_TRUE(RemoveUserCommand(r, menu));
    EXPECT_TRUE(r.commands.empty() && r.helpLines.empty() && r.userCommands.empty());

    // Removal frees the word, so it can be registered again. menu was the last id given out before
    // this, and a greater one shows that the count went on and did not fall back to the freed id.
    int32_t again = AddCommand(r, "rules", NoHandler);
    EXPECT_GT(again, menu) << "ids are never used twice";
    // ASSERT, not EXPECT: the test has to stop here on null, because the next line follows the
    // pointer.
    ASSERT_NE(FindCommand(r, "rules"), nullptr);
    EXPECT_EQ(FindCommand(r, "rules")->id, again);
}

}  // namespace
