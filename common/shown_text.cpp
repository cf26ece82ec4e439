/*
 * Escapes text byte by byte onto the end of the caller's string, keeping what it already held.
 */
#include "shown_text.h"

void AppendHexEscape(std::string& shown, const char* prefix, unsigned value, int digits)
{
    static const char hex[] = "0123456789abcdef";
    shown += prefix;
    // Highest digit first: 0x1f in 2 digits shifts by 4, then 0, giving 1 and f; bits above are
    // dropped.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        shown += hex[(value >> shift) & 15];
}

void AppendShownText(std::string& shown, std::string_view text, bool doubleBackslash)
{
    for (char c : text) {
        // Unsigned, because where plain char is signed 0xe9 is negative and would pass for a
        // control byte.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\' && doubleBackslash)
            shown += "\\\\";
        else if (c == '\t')
            shown += "\\t";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\n')
            shown += "\\n";
        else if (byte < 0x20 || byte == 0x7f)
            AppendHexEscape(shown, "\\x", byte, 2);
        else
            shown += c;
    }
}

std::string ShownText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    AppendShownText(shown, text, true);
    return shown;
}
