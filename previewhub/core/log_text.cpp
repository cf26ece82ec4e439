#include "log_text.h"

namespace {

// In every double-byte code page Windows has, the second byte of a
// character is 0x40 or above and never DEL.
bool CanBeSecondByte(unsigned char byte)
{
    return byte >= 0x40 && byte != 0x7F;
}

}  // namespace

LogByte LogByteForCharacter(unsigned codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) ? LogByte::Control : LogByte::Shown;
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
