#include "log_text.h"

#include <windows.h>

#include <array>

namespace {

// What each byte is in the ANSI code page the log is shown in: a console
// shows the text converted from it, so only what is still a control after
// the conversion is escaped. In 1252 that is C0, DEL and the five bytes it
// leaves undefined (0x81 0x8D 0x8F 0x90 0x9D, which convert to C1 controls);
// "€" and "»" stay themselves.
enum class ByteKind : unsigned char { Shown, Control, Lead };

bool IsControlCharacter(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

std::array<ByteKind, 256> KindsOfBytes()
{
    std::array<ByteKind, 256> kinds{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        wchar_t wide = 0;
        if (byte >= 0x80 && IsDBCSLeadByte(static_cast<BYTE>(byte)))
            kinds[byte] = ByteKind::Lead;
        else if (byte < 0x80)
            kinds[byte] = IsControlCharacter(static_cast<wchar_t>(byte)) ? ByteKind::Control : ByteKind::Shown;
        else if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &wide, 1) != 1 || IsControlCharacter(wide))
            kinds[byte] = ByteKind::Control;
        else
            kinds[byte] = ByteKind::Shown;
    }
    return kinds;
}

// A lead byte and the byte after it, as one character of a double-byte code
// page; one that converts to no character, or to a control, is escaped.
bool IsShownPair(char lead, char trail)
{
    const char pair[2] = {lead, trail};
    wchar_t wide[2] = {};
    return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, wide, 2) == 1 && !IsControlCharacter(wide[0]);
}

}  // namespace

std::size_t EscapeForLog(std::string_view text, char* out, std::size_t room)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    static const std::array<ByteKind, 256> KINDS = KindsOfBytes();
    if (room == 0)
        return 0;
    std::size_t used = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        const ByteKind kind = KINDS[byte];
        if (kind == ByteKind::Lead && at + 1 < text.size() && IsShownPair(text[at], text[at + 1])) {
            if (used + 2 >= room)
                break;
            out[used++] = text[at++];
            out[used++] = text[at];
            continue;
        }
        if (kind == ByteKind::Shown) {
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
