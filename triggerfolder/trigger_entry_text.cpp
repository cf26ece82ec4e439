#include "trigger_entry_check.h"

#include <cwchar>

namespace {

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits)
{
    static const char hex[] = "0123456789abcdef";
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += hex[(value >> shift) & 15];
}

// The characters as the 8-bit code page writes them, only when it writes
// them exactly.
bool ExactEightBit(const wchar_t* text, int length, std::string& out)
{
    char eightBit[16];
    wchar_t back[4];
    int got = WideCharToMultiByte(CP_ACP, 0, text, length, eightBit, sizeof eightBit, nullptr, nullptr);
    if (got <= 0 || MultiByteToWideChar(CP_ACP, 0, eightBit, got, back, 4) != length ||
        std::wmemcmp(back, text, static_cast<std::size_t>(length)) != 0)
        return false;
    out.append(eightBit, static_cast<std::size_t>(got));
    return true;
}

void AppendShown(std::string& shown, std::string_view text, bool doubleBackslash)
{
    for (char c : text) {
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
            AppendHex(shown, "\\x", byte, 2);
        else
            shown += c;
    }
}

}  // namespace

std::string EntryNameText(const wchar_t* name)
{
    std::string shown;
    for (const wchar_t* at = name; *at; ++at) {
        // A surrogate pair is one character.
        int length = (*at >= 0xd800 && *at < 0xdc00 && at[1] >= 0xdc00 && at[1] < 0xe000) ? 2 : 1;
        std::string eightBit;
        if (ExactEightBit(at, length, eightBit))
            AppendShown(shown, eightBit, false);
        else
            for (int unit = 0; unit < length; ++unit)
                AppendHex(shown, "\\u", static_cast<unsigned>(at[unit]), 4);
        at += length - 1;
    }
    return shown;
}

std::string ShownText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    AppendShown(shown, text, true);
    return shown;
}
