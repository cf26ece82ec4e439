// A client's byte stream, in reads of any size, cut into messages and each
// message taken apart. The cutting is held against a model (every "|" ends
// a message; the first message over the bound, finished or not, stops the
// stream); each parse must give parts that put the message back together.
// Besides, valid messages made from the input (chat lines, private messages
// and $MyINFO of acceptable nicks) are sent as a stream and must each come
// out whole and be parsed back into the very parts they were made of.
#include "fuzz_check.h"
#include "nmdc_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace {

// Checks the message cutter and the message parsers in one run. The entry point works out from the
// whole stream which messages should come out, then feeds the same stream through TakeMessage in
// small reads and compares the results. Each message taken goes straight to CheckParses, so the
// parsers see only text that the cutter let through. CheckParses tries every parser on every
// message, whatever its kind, and rebuilds the message from the parts wherever a parser accepts
// it.
void CheckParses(std::string_view message)
{
    std::string_view command = MessageCommand(message);
    std::string_view arguments = MessageArguments(message);
    // Equal sizes mean there was no space to split at. A trailing space still counts as a split:
    // "x " gives "x" and empty arguments, and joining them restores the space.
    if (command.size() == message.size())
        FUZZ_CHECK(arguments.empty());
    else
        FUZZ_CHECK(std::string(command) + " " + std::string(arguments) == message);
    FUZZ_CHECK(command.find(' ') == std::string_view::npos);

    ChatLine line;
    if (ParseChatLine(message, line)) {
        FUZZ_CHECK(!line.nick.empty());
        const std::string head = "<" + std::string(line.nick) + ">";
        FUZZ_CHECK(message == head || message == head + " " + std::string(line.text));
        // The nick ends at the first "> ", not at the first ">": "<a>b> hi" passes only as nick
        // "a>b" with text "hi".
        FUZZ_CHECK(std::string(line.nick).find("> ") == std::string::npos);
    }

    PrivateMessage pm;
    if (ParsePrivateMessage(message, pm)) {
        FUZZ_CHECK(!pm.to.empty() && !pm.from.empty() && !pm.line.nick.empty());
        const std::string head =
            "$To: " + std::string(pm.to) + " From: " + std::string(pm.from) + " $<" + std::string(pm.line.nick) + ">";
        FUZZ_CHECK(message == head || message == head + " " + std::string(pm.line.text));
        FUZZ_CHECK(std::string(pm.to).find(" From: ") == std::string::npos);
    }

    std::string_view nick = MyInfoNick(message);
    if (!nick.empty()) {
        const std::string head = "$MyINFO $ALL " + std::string(nick);
        // The size test comes first because the next check reads the byte just after the nick.
        FUZZ_CHECK(message.starts_with(head) && message.size() > head.size());
        FUZZ_CHECK(message[head.size()] == ' ' || message[head.size()] == '$');
        FUZZ_CHECK(nick.find_first_of(" $") == std::string_view::npos);
    }

    std::string_view word = FirstWord(message);
    FUZZ_CHECK(message.starts_with(word));
    FUZZ_CHECK(word.find_first_of(" \t\r\n") == std::string_view::npos);
    FUZZ_CHECK(word.size() == message.size() ||
               std::string_view(" \t\r\n").find(message[word.size()]) != std::string_view::npos);

    const std::string escaped = EscapeChatText(message);
    FUZZ_CHECK(escaped.find_first_of("|$") == std::string::npos);
    // "&" is no escape of its own: a message that holds "&#124;" as text
    // reads back as "|" either way.
    FUZZ_CHECK(UnescapeChatText(escaped) == UnescapeChatText(message));
    if (message.find('&') == std::string_view::npos)
        FUZZ_CHECK(UnescapeChatText(message) == message);

    // The cast to unsigned keeps bytes from 0x80 up acceptable where char is signed; only those
    // below 0x20 and the listed characters are refused.
    bool acceptable = !message.empty() && message.size() <= 43;
    for (char c : message)
        acceptable = acceptable && static_cast<unsigned char>(c) >= 0x20 &&
                     std::string_view(" $|<>").find(c) == std::string_view::npos;
    FUZZ_CHECK(IsAcceptableNick(message) == acceptable);
    // Only ASCII letters are folded, and the comparison must hold in both orders. The extra "x"
    // below catches a comparison that stops at the shorter nick.
    std::string folded(message);
    for (char& c : folded)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    FUZZ_CHECK(SameNick(message, folded) && SameNick(folded, message));
    FUZZ_CHECK(!SameNick(message, std::string(message) + "x"));
}

// An acceptable nick from any bytes: those a nick may not hold become
// letters, and it is cut to 1-43 bytes.
std::string MakeNick(FuzzedDataProvider& input)
{
    std::string nick = input.ConsumeRandomLengthString(60).substr(0, 43);
    for (char& c : nick)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view(" $|<>").find(c) != std::string_view::npos)
            c = static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
    return nick.empty() ? "n" : nick;
}

// Text inside one message: anything but "|".
std::string MakeText(FuzzedDataProvider& input)
{
    std::string text = input.ConsumeRandomLengthString(100);
    for (char& c : text)
        if (c == '|')
            c = '/';
    return text;
}

enum class Made { Chat, EmptyChat, Private, MyInfo };

struct MadeMessage {
    Made kind;
    std::string to, from, nick, text;
    std::string message;
};

MadeMessage MakeMessage(FuzzedDataProvider& input)
{
    MadeMessage made{input.PickValueInArray({Made::Chat, Made::EmptyChat, Made::Private, Made::MyInfo}),
                     "",
                     "",
                     MakeNick(input),
                     "",
                     ""};
    switch (made.kind) {
    case Made::Chat:
        made.text = MakeText(input);
        made.message = "<" + made.nick + "> " + made.text;
        break;
    case Made::EmptyChat:
        made.message = "<" + made.nick + ">";
        break;
    case Made::Private:
        made.to = MakeNick(input);
        made.from = MakeNick(input);
        made.text = MakeText(input);
        made.message = "$To: " + made.to + " From: " + made.from + " $<" + made.nick + "> " + made.text;
        break;
    case Made::MyInfo:
        made.text = MakeText(input);
        made.message = "$MyINFO $ALL " + made.nick + (input.ConsumeBool() ? " " : "$") + made.text;
        break;
    }
    return made;
}

void CheckMadeParse(const MadeMessage& made, std::string_view message)
{
    FUZZ_CHECK(message == made.message);
    ChatLine line;
    PrivateMessage pm;
    switch (made.kind) {
    case Made::Chat:
    case Made::EmptyChat:
        FUZZ_CHECK(ParseChatLine(message, line));
        FUZZ_CHECK(line.nick == made.nick && line.text == made.text);
        FUZZ_CHECK(!ParsePrivateMessage(message, pm) && MyInfoNick(message).empty());
        break;
    case Made::Private:
        FUZZ_CHECK(ParsePrivateMessage(message, pm));
        FUZZ_CHECK(pm.to == made.to && pm.from == made.from);
        FUZZ_CHECK(pm.line.nick == made.nick && pm.line.text == made.text);
        FUZZ_CHECK(MessageCommand(message) == "$To:");
        FUZZ_CHECK(!ParseChatLine(message, line));
        break;
    case Made::MyInfo:
        FUZZ_CHECK(MyInfoNick(message) == made.nick);
        FUZZ_CHECK(MessageCommand(message) == "$MyINFO");
        break;
    }
    FUZZ_CHECK(IsAcceptableNick(made.nick));
    CheckParses(message);
}

// Made messages one after the other, in reads of any size.
void CheckMadeStream(FuzzedDataProvider& input)
{
    const std::size_t readSize = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    std::vector<MadeMessage> made;
    std::string stream;
    while (input.remaining_bytes() > 0 && made.size() < 16) {
        made.push_back(MakeMessage(input));
        stream += made.back().message + "|";
    }
    std::string pending;
    std::size_t searched = 0;
    std::size_t next = 0;
    for (std::size_t at = 0; at < stream.size(); at += readSize) {
        pending.append(stream, at, readSize);
        std::size_t start = 0;
        std::string_view message;
        while (TakeMessage(pending, start, searched, 1024, message) == MessageTake::Taken) {
            FUZZ_CHECK(next < made.size());
            CheckMadeParse(made[next++], message);
        }
        pending.erase(0, start);
        searched -= start;
    }
    FUZZ_CHECK(next == made.size() && pending.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    if (input.ConsumeBool()) {
        CheckMadeStream(input);
        return 0;
    }
    const std::size_t maxSize = input.ConsumeIntegralInRange<std::size_t>(0, 80);
    std::vector<std::size_t> readSizes;
    for (int i = 0; i < 8; ++i)
        readSizes.push_back(input.ConsumeIntegralInRange<std::size_t>(1, 64));
    const std::string stream = input.ConsumeRemainingBytesAsString();

    // The model: the messages before the first one over the bound.
    std::vector<std::string> expected;
    bool expectTooLong = false;
    for (std::size_t start = 0;;) {
        std::size_t end = stream.find('|', start);
        std::size_t length = (end == std::string::npos ? stream.size() : end) - start;
        if (length > maxSize) {
            expectTooLong = true;
            break;
        }
        if (end == std::string::npos)
            break;
        expected.push_back(stream.substr(start, length));
        start = end + 1;
    }

    // The hub's way: take what each read completes, keep the rest.
    std::vector<std::string> taken;
    bool tooLong = false;
    std::string pending;
    std::size_t searched = 0;  // carried from read to read, as the hub does
    for (std::size_t at = 0, read = 0; at < stream.size() && !tooLong; ++read) {
        std::size_t count = std::min(readSizes[read % readSizes.size()], stream.size() - at);
        pending.append(stream, at, count);
        at += count;
        std::size_t start = 0;
        std::string_view message;
        MessageTake take;
        while ((take = TakeMessage(pending, start, searched, maxSize, message)) == MessageTake::Taken) {
            FUZZ_CHECK(message.find('|') == std::string_view::npos);
            taken.emplace_back(message);
            CheckParses(message);
        }
        FUZZ_CHECK(start <= pending.size());
        FUZZ_CHECK(searched >= start && searched <= pending.size());
        FUZZ_CHECK(pending.find('|', start) == std::string::npos || pending.find('|', start) >= searched ||
                   take == MessageTake::TooLong);
        pending.erase(0, start);
        searched -= start;
        tooLong = take == MessageTake::TooLong;
    }
    FUZZ_CHECK(tooLong == expectTooLong);
    FUZZ_CHECK(taken == expected);
    if (!tooLong)
        FUZZ_CHECK(pending == stream.substr(stream.rfind('|') == std::string::npos ? 0 : stream.rfind('|') + 1));
    return 0;
}
