// Taking NMDC messages out of a byte stream and apart. A message is
// everything up to a "|"; the "|" itself is not part of it.
#pragma once

#include "log_text.h"

#include <cstddef>
#include <string>
#include <string_view>

// One message at a time: the message of pending that begins at start, and
// start moved past its "|". None when no "|" follows yet; TooLong when the
// message, complete or not, is longer than maxSize bytes (its sender is to
// be dropped). searched: pending holds no "|" from start up to there, so
// the search goes on from there; a message that comes in many pieces is
// searched once.
enum class MessageTake { Taken, None, TooLong };
MessageTake TakeMessage(std::string_view pending, std::size_t& start, std::size_t& searched, std::size_t maxSize,
                        std::string_view& message);

// "$Key abc" gives "$Key" and "abc"; a message without a space has no arguments.
std::string_view MessageCommand(std::string_view message);
std::string_view MessageArguments(std::string_view message);

// A main-chat line "<nick> text".
struct ChatLine {
    std::string_view nick;
    std::string_view text;
};
bool ParseChatLine(std::string_view message, ChatLine& line);

// "$To: to From: from $<nick> text".
struct PrivateMessage {
    std::string_view to;
    std::string_view from;
    ChatLine line;
};
bool ParsePrivateMessage(std::string_view message, PrivateMessage& pm);

// The nick of "$MyINFO $ALL nick description$...", or empty when the
// message is not of that form.
std::string_view MyInfoNick(std::string_view message);

// Chat text on the wire writes "|" as "&#124;" and "$" as "&#36;".
std::string EscapeChatText(std::string_view text);
std::string UnescapeChatText(std::string_view text);

// The text up to its first space, TAB, CR or LF.
std::string_view FirstWord(std::string_view text);

// A nick the hub accepts: 1 to 43 bytes (it must fit the plug-in's nick
// buffer), no control characters, no space and none of "$|<>".
bool IsAcceptableNick(std::string_view nick);
// Nicks are told apart without regard to ASCII case.
bool SameNick(std::string_view a, std::string_view b);
// Nicks a reader cannot tell apart: the same nick once the bytes the code
// page does not show (bytes says which: log_text.h), the invisible
// characters written in UTF-8 and the blanks at the ends are left out.
// May throw std::bad_alloc.
bool LookAlikeNicks(std::string_view a, std::string_view b, const LogBytes& bytes);
