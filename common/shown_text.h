// 8-bit text as the operator's tools show it on one line. Needs no Windows.
#pragma once

#include <string>
#include <string_view>

// Text to show on one line: 8-bit bytes as they are, control bytes as \xNN
// (\t, \r and \n by those names) and the backslash doubled.
std::string ShownText(std::string_view text);

// The same appended to shown; the backslash doubled only when asked (a
// name holds none, so a name's form keeps it single).
void AppendShownText(std::string& shown, std::string_view text, bool doubleBackslash);

// prefix and value in that many lower-case hex digits ("\x1f", "\u0436").
void AppendHexEscape(std::string& shown, const char* prefix, unsigned value, int digits);
