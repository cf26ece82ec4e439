// A client's byte stream, in reads of any size, cut into messages and each
// message taken apart. The cutting is held against a model (every "|" ends
// a message; the first message over the bound, finished or not, stops the
// stream); each parse must give parts that put the message back together.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::size_t maxSize = input.ConsumeIntegralInRange<std::size_t>(0, 80);
    // Sizes start at 1 so that every read moves forward; the eight are reused in turn.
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
        // Tested before the missing "|" is, so an unfinished tail can also be too long. With a
        // bound of 3, "ab|cdef" gives "ab" and then stops at the four bytes of "cdef".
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
            // The message is only a view, so it is copied before pending is erased below.
            taken.emplace_back(message);
            CheckParses(message);
        }
        FUZZ_CHECK(start <= pending.size());
        FUZZ_CHECK(searched >= start && searched <= pending.size());
        // A "|" still waiting must not lie in the part already searched, unless an overlong
        // message ended the cutting.
        FUZZ_CHECK(pending.find('|', start) == std::string::npos || pending.find('|', start) >= searched ||
                   take == MessageTake::TooLong);
        pending.erase(0, start);
        // Erasing the front shifts every offset: with start 3 and searched 5, the search resumes
        // at 2. The check that searched is at least start keeps this from wrapping.
        searched -= start;
        tooLong = take == MessageTake::TooLong;
    }
    FUZZ_CHECK(tooLong == expectTooLong);
    FUZZ_CHECK(taken == expected);
    // After an overlong message the reads stop early, so the leftover is compared only when the
    // whole stream was read: "ab|cd" must leave "cd".
    if (!tooLong)
        FUZZ_CHECK(pending == stream.substr(stream.rfind('|') == std::string::npos ? 0 : stream.rfind('|') + 1));
    return 0;
}
