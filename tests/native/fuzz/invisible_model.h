// The harnesses' own account of what a reader does not see, written out
// here rather than taken from the product: the characters that show as
// nothing, and where a UTF-8 sequence of one begins. The log-text harness
// checks the product's escaping against it, the session harness its rule
// of look-alike nicks.
#pragma once

#include <cstddef>
#include <string>

namespace invisible_model {

// The characters that are no visible character: C0 (U+0000-U+001F), DEL,
// the C1 controls (U+0080-U+009F), and those that show as nothing or as a
// plain blank other than the space.
inline bool Invisible(unsigned character)
{
    struct Range {
        unsigned first, last;
    };
    static constexpr Range INVISIBLE[] = {
        {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
        {0x061C, 0x061C},   {0x115F, 0x1160},   {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
        {0x2000, 0x200F},   {0x2028, 0x202F},   {0x205F, 0x206F},   {0x2800, 0x2800},   {0x3000, 0x3000},
        {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
        {0xE0100, 0xE01EF},
    };
    for (const Range& range : INVISIBLE)
        if (character >= range.first && character <= range.last)
            return true;
    return false;
}

// A character's UTF-8 form, the shortest, as an encoder writes it; none for
// a surrogate or a number past U+10FFFF.
inline std::string Utf8(unsigned character)
{
    if (character < 0x80)
        return std::string(1, static_cast<char>(character));
    if ((character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF)
        return {};
    std::string bytes;
    if (character < 0x800) {
        bytes += static_cast<char>(0xC0 | character >> 6);
    } else if (character < 0x10000) {
        bytes += static_cast<char>(0xE0 | character >> 12);
        bytes += static_cast<char>(0x80 | (character >> 6 & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | character >> 18);
        bytes += static_cast<char>(0x80 | (character >> 12 & 0x3F));
        bytes += static_cast<char>(0x80 | (character >> 6 & 0x3F));
    }
    bytes += static_cast<char>(0x80 | (character & 0x3F));
    return bytes;
}

// The length of a hidden character's UTF-8 form at text[at], or 0: the
// bytes there read as a number, taken only when encoding that number again
// gives the same bytes (no overlong or cut form, no surrogate).
inline std::size_t HiddenAt(const std::string& text, std::size_t at)
{
    for (std::size_t length = 2; length <= 4 && at + length <= text.size(); ++length) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        unsigned character = lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            character = character << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        if (Utf8(character) == text.substr(at, length))
            return Invisible(character) ? length : 0;
    }
    return 0;
}

}  // namespace invisible_model
