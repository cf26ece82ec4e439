// What the hub's console log writes of a text that may come from a client:
// what is a control character in the code page the log is shown in (C0, DEL
// and bytes that convert to C1) as \xNN, so no client can start a line of
// its own in the log or send the operator's terminal an escape sequence.
// Other 8-bit characters, "é" and "€" among them, are written as they are.
#pragma once

#include <cstddef>
#include <string_view>

// Writes text into out (room bytes, a NUL after the last) with those bytes
// escaped; an escape or character that does not fit whole is left out with
// all after it. The number of bytes written before the NUL.
std::size_t EscapeForLog(std::string_view text, char* out, std::size_t room);
