#include "missing_character.h"
#include "utf16_units.h"

#include <algorithm>

MissingCharacter MissingCharacterAt(std::wstring_view text, std::size_t at)
{
    at = std::min(at, text.size());
    MissingCharacter missing{1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, L'\n')), 0};
    if (at == text.size())
        return missing;
    missing.codePoint = static_cast<char32_t>(text[at]);
    if (IsHighSurrogate(text[at]) && at + 1 < text.size() && IsLowSurrogate(text[at + 1]))
        missing.codePoint =
            0x10000 + ((missing.codePoint - 0xd800) << 10) + (static_cast<char32_t>(text[at + 1]) - 0xdc00);
    return missing;
}

std::string CodePointText(char32_t codePoint)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string digits;
    for (char32_t rest = codePoint; rest != 0 || digits.size() < 4; rest >>= 4)
        digits.insert(digits.begin(), hex[rest & 15]);
    return "U+" + digits;
}

std::string MissingCharacterText(const MissingCharacter& missing)
{
    return "line " + std::to_string(missing.line) + ": " + CodePointText(missing.codePoint) +
           " is a character the hub's 8-bit code page does not have";
}
