#include "log_text.h"

namespace {

bool IsControlByte(unsigned char c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::size_t EscapeForLog(std::string_view text, char* out, std::size_t room)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    if (room == 0)
        return 0;
    std::size_t used = 0;
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (!IsControlByte(byte)) {
            if (used + 1 >= room)
                break;
            out[used++] = c;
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
