#include "log_text.h"

namespace {

// In every double-byte code page Windows has, the second byte of a
// character is 0x40 or above and never DEL.
bool CanBeSecondByte(unsigned char byte)
{
    return byte >= 0x40 && byte != 0x7F;
}

// Characters that show as nothing or as a plain blank: the blanks other
// than the space, the soft hyphen, the joiners and direction marks, the
// fillers and the byte order mark.
bool ShowsAsNothing(unsigned codePoint)
{
    constexpr unsigned SINGLE[] = {0x00A0, 0x00AD, 0x034F, 0x061C, 0x115F, 0x1160,
                                   0x1680, 0x180E, 0x3000, 0x3164, 0xFEFF, 0xFFA0};
    for (unsigned each : SINGLE)
        if (codePoint == each)
            return true;
    return (codePoint >= 0x2000 && codePoint <= 0x200F) || (codePoint >= 0x2028 && codePoint <= 0x202F) ||
           (codePoint >= 0x205F && codePoint <= 0x206F);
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

std::size_t EscapeForLog(std::string_view text, char* out, std::size_t room, const LogBytes& bytes)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    if (room == 0)
        return 0;
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        const LogByte kind = bytes[byte];
        if (kind == LogByte::Lead && at + 1 < text.size() &&
            CanBeSecondByte(static_cast<unsigned char>(text[at + 1]))) {
            if (used + 2 >= room)
                break;
            out[used++] = text[at++];
            out[used++] = text[at];
            continue;
        }
        if (kind == LogByte::Shown) {
            if (used + 1 >= room)
                break;
            out[used++] = text[at];
            continue;
        }
        if (used + 4 >= room)
            break;
        out[used++] = '\\';
        out[used++] = 'x';
        out[used++] = HEX[byte >> 4];
        out[used++] = HEX[byte & 0x0F];
    }
    out[used] = '\0';
    return used;
}

std::string VisibleBytes(std::string_view text, const LogBytes& bytes)
{
    std::string visible;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const LogByte kind = bytes[static_cast<unsigned char>(text[at])];
        if (kind == LogByte::Lead && at + 1 < text.size() &&
            CanBeSecondByte(static_cast<unsigned char>(text[at + 1]))) {
            visible += text.substr(at, 2);
            ++at;
        } else if (kind != LogByte::Control) {
            visible += text[at];
        }
    }
    return visible;
}
