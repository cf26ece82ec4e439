// What the hub's console log writes of a text that may come from a client:
// control bytes (C0, DEL and C1) as \xNN, so no client can start a line of
// its own in the log or send the operator's terminal an escape sequence.
#pragma once

#include <cstddef>
#include <string_view>

// Writes text into out (room bytes, a NUL after the last) with those bytes
// escaped; an escape that does not fit whole is left out with all after it.
// The number of bytes written before the NUL.
std::size_t EscapeForLog(std::string_view text, char* out, std::size_t room);
