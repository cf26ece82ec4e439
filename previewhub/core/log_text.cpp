#include "log_text.h"

namespace {

// In every double-byte code page Windows has, the second byte of a
// character is 0x40 or above and never DEL.
bool CanBeSecondByte(unsigned char byte)
{
    return byte >= 0x40 && byte != 0x7F;
}

// Characters that show as nothing or as a plain blank: the blanks other
// than the space, the soft hyphen, the joiners, direction marks and
// overrides, the line and paragraph separators, the fillers, the byte order
// mark, the variation selectors and tags, and the other format characters
// that have no glyph of their own.
bool ShowsAsNothing(unsigned codePoint)
{
    struct Range {
        unsigned first, last;
    };
    static constexpr Range HIDDEN[] = {
        {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},   {0x115F, 0x1160},
        {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},   {0x2028, 0x202F},
        {0x205F, 0x206F},   {0x2800, 0x2800},   {0x3000, 0x3000},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},
        {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF9, 0xFFFB},   {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
        {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
    };
    for (const Range& range : HIDDEN)
        if (codePoint >= range.first && codePoint <= range.last)
            return true;
    return false;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence of two to four bytes at
// text[at] and its character, or 0: a lone or cut sequence, an overlong
// form, a surrogate or a number past U+10FFFF is no character.
std::size_t Utf8Sequence(std::string_view text, std::size_t at, unsigned& codePoint)
{
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    unsigned least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(next))
            return 0;
        codePoint = codePoint << 6 | (next & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < least || codePoint > 0x10FFFF || surrogate ? 0 : length;
}

// The length of the UTF-8 sequence at text[at] when it is well formed and
// no visible character, else 0. Whatever the code page, a reader or client
// that takes the text as UTF-8 sees nothing there (or a C1 control), and a
// decoder finds the sequence wherever it starts: no byte before it can
// take its lead byte in.
std::size_t HiddenUtf8Length(std::string_view text, std::size_t at)
{
    unsigned codePoint = 0;
    const std::size_t length = Utf8Sequence(text, at, codePoint);
    return length > 0 && LogByteForCharacter(codePoint) == LogByte::Control ? length : 0;
}

// Whether text[at] is a lead byte that takes the byte after it: that one
// can be a second byte and starts no hidden UTF-8 sequence.
bool TakesNextByte(std::string_view text, std::size_t at, const LogBytes& bytes)
{
    return bytes[static_cast<unsigned char>(text[at])] == LogByte::Lead && at + 1 < text.size() &&
           CanBeSecondByte(static_cast<unsigned char>(text[at + 1])) && HiddenUtf8Length(text, at + 1) == 0;
}

// Writes text escaped into out (room bytes, a NUL after the last), each
// backslash too when backslashes says so: EscapeForLog, ForLog.
std::size_t EscapeInto(std::string_view text, char* out, std::size_t room, const LogBytes& bytes, bool backslashes)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    if (room == 0)
        return 0;
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t escaped = HiddenUtf8Length(text, at);
        if (escaped == 0) {
            if (TakesNextByte(text, at, bytes)) {
                if (used + 2 >= room)
                    break;
                out[used++] = text[at++];
                out[used++] = text[at++];
                continue;
            }
            if (bytes[static_cast<unsigned char>(text[at])] == LogByte::Shown && !(backslashes && text[at] == '\\')) {
                if (used + 1 >= room)
                    break;
                out[used++] = text[at++];
                continue;
            }
            escaped = 1;
        }
        // A hidden sequence goes whole or not at all.
        if (used + 4 * escaped >= room)
            break;
        for (; escaped > 0; --escaped, ++at) {
            const unsigned char byte = static_cast<unsigned char>(text[at]);
            out[used++] = '\\';
            out[used++] = 'x';
            out[used++] = HEX[byte >> 4];
            out[used++] = HEX[byte & 0x0F];
        }
    }
    out[used] = '\0';
    return used;
}

}  // namespace

LogByte LogByteForCharacter(unsigned codePoint)
{
    const bool control = codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
    return control || ShowsAsNothing(codePoint) ? LogByte::Control : LogByte::Shown;
}

LogBytes LatinOneLogBytes()
{
    LogBytes bytes{};
    for (unsigned byte = 0; byte < 256; ++byte)
        bytes[byte] = LogByteForCharacter(byte);
    return bytes;
}

LogBytes CodePageLogBytes(ByteConversion (*convert)(unsigned char byte))
{
    LogBytes bytes = LatinOneLogBytes();
    for (unsigned byte = 0x80; byte < 256; ++byte) {
        const ByteConversion converted = convert(static_cast<unsigned char>(byte));
        if (converted.lead)
            bytes[byte] = LogByte::Lead;
        else if (!converted.converts)
            bytes[byte] = LogByte::Control;
        else
            bytes[byte] = LogByteForCharacter(converted.character);
    }
    return bytes;
}

std::size_t EscapeForLog(std::string_view text, char* out, std::size_t room, const LogBytes& bytes)
{
    return EscapeInto(text, out, room, bytes, false);
}

LoggedText ForLog(std::string_view clientText, const LogBytes& bytes)
{
    LoggedText logged{};
    EscapeInto(clientText, logged.text, sizeof logged.text, bytes, true);
    return logged;
}

std::string VisibleBytes(std::string_view text, const LogBytes& bytes)
{
    std::string visible;
    for (std::size_t at = 0; at < text.size();) {
        if (const std::size_t hidden = HiddenUtf8Length(text, at); hidden > 0) {
            at += hidden;
        } else if (TakesNextByte(text, at, bytes)) {
            visible += text.substr(at, 2);
            at += 2;
        } else {
            if (bytes[static_cast<unsigned char>(text[at])] != LogByte::Control)
                visible += text[at];
            ++at;
        }
    }
    return visible;
}
