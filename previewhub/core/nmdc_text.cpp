/*
 * Cuts pending bytes into messages and takes single messages apart by searching for their marks.
 * The message and its parts are handed out as views into the caller's bytes, so they hold only
 * while those bytes stay in place unchanged; the escaping pair builds new strings instead.
 * TakeMessage keeps its place in two offsets the caller owns, and the parsers work on one message
 * with its "|" already gone. A parser that returns false may have filled part of its result, so
 * the result counts only after true.
 */
#include "nmdc_text.h"

#include <algorithm>

MessageTake TakeMessage(std::string_view pending, std::size_t& start, std::size_t& searched, std::size_t maxSize,
                        std::string_view& message)
{
    // With "$Key a|$Ver" and start 0, the "|" is found at 6, the message is "$Key a", and start
    // and searched both become 7. The next call finds none, sets searched to 11 and returns None,
    // as the 4 bytes left fit maxSize.
    const std::size_t end = pending.find('|', std::max(start, searched));
    if (end == std::string_view::npos) {
        searched = pending.size();
        return pending.size() - start > maxSize ? MessageTake::TooLong : MessageTake::None;
    }
    // start stays where it was, so asking again gives TooLong again.
    if (end - start > maxSize)
        return MessageTake::TooLong;
    message = pending.substr(start, end - start);
    start = end + 1;
    searched = start;
    return MessageTake::Taken;
}

std::string_view MessageCommand(std::string_view message)
{
    return message.substr(0, message.find(' '));
}

std::string_view MessageArguments(std::string_view message)
{
    std::size_t space = message.find(' ');
    return space == std::string_view::npos ? std::string_view() : message.substr(space + 1);
}

bool ParseChatLine(std::string_view message, ChatLine& line)
{
    if (message.size() < 2 || message[0] != '<')
        return false;
    // The first "> " ends the nick, so a nick with a space in it still parses here; only an empty
    // one is refused.
    std::size_t close = message.find("> ");
    if (close == std::string_view::npos) {
        // "<nick>" alone is an empty line.
        if (message.back() != '>')
            return false;
        close = message.size() - 1;
    }
    line.nick = message.substr(1, close - 1);
    // For "<bob>" close is 4 and close + 2 is 6, past the size of 5, where substr would throw; the
    // text is then empty.
    line.text = close + 2 <= message.size() ? message.substr(close + 2) : std::string_view();
    return !line.nick.empty();
}

bool ParsePrivateMessage(std::string_view message, PrivateMessage& pm)
{
    constexpr std::string_view toMark = "$To: ";
    constexpr std::string_view fromMark = " From: ";
    constexpr std::string_view chatMark = " $";
    if (!message.starts_with(toMark))
        return false;
    // In "$To: amy From: bob $<bob> hi" the From mark is at 8 and the chat mark at 18, which gives
    // "amy", "bob" and the chat line from 20 on. Each search starts behind the mark before it, so
    // the marks must come in this order.
    std::size_t from = message.find(fromMark, toMark.size());
    if (from == std::string_view::npos)
        return false;
    std::size_t chat = message.find(chatMark, from + fromMark.size());
    if (chat == std::string_view::npos)
        return false;
    pm.to = message.substr(toMark.size(), from - toMark.size());
    pm.from = message.substr(from + fromMark.size(), chat - from - fromMark.size());
    return !pm.to.empty() && !pm.from.empty() && ParseChatLine(message.substr(chat + chatMark.size()), pm.line);
}

std::string_view MyInfoNick(std::string_view message)
{
    constexpr std::string_view mark = "$MyINFO $ALL ";
    if (!message.starts_with(mark))
        return {};
    std::string_view rest = message.substr(mark.size());
    // A nick with neither a space nor a "$" after it counts as cut off and gives an empty view.
    std::size_t end = rest.find_first_of(" $");
    return end == std::string_view::npos ? std::string_view() : rest.substr(0, end);
}

// "&" is left as it is, so text that already holds "&#36;" comes out of UnescapeChatText as "$".
std::string EscapeChatText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '|')
            out += "&#124;";
        else if (c == '$')
            out += "&#36;";
        else
            out += c;
    }
    return out;
}

std::string UnescapeChatText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i).starts_with("&#124;")) {
            out += '|';
            i += 6;
        } else if (text.substr(i).starts_with("&#36;")) {
            out += '$';
            i += 5;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string_view FirstWord(std::string_view text)
{
    return text.substr(0, text.find_first_of(" \t\r\n"));
}

bool IsAcceptableNick(std::string_view nick)
{
    if (nick.empty() || nick.size() > 43)
        return false;
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and nicks with
    // accented letters would be refused as control characters.
    return std::none_of(nick.begin(), nick.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == '$' || c == '|' || c == '<' || c == '>';
    });
}

bool SameNick(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because std::equal reads as many bytes of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

namespace {

std::string_view WithoutEndBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool LookAlikeNicks(std::string_view a, std::string_view b, const LogBytes& bytes)
{
    // The blanks are cut after VisibleBytes, so a blank that stood before an invisible character
    // at the end goes too.
    return SameNick(WithoutEndBlanks(VisibleBytes(a, bytes)), WithoutEndBlanks(VisibleBytes(b, bytes)));
}
