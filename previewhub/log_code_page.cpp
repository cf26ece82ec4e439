// The log's bytes in the system's ANSI code page: a console shows the text
// converted from it, so what is a control is decided after the conversion.
// In 1252 that is C0, DEL and the five bytes it leaves undefined (0x81 0x8D
// 0x8F 0x90 0x9D, which convert to C1 controls); "€" and "»" are shown.
#include "log_text.h"

#include <windows.h>

namespace {

LogBytes CodePageLogBytes()
{
    LogBytes bytes = LatinOneLogBytes();
    for (unsigned byte = 0x80; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        wchar_t wide = 0;
        if (IsDBCSLeadByte(static_cast<BYTE>(byte)))
            bytes[byte] = LogByte::Lead;
        else if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &wide, 1) != 1)
            bytes[byte] = LogByte::Control;
        else
            bytes[byte] = LogByteForCharacter(wide);
    }
    return bytes;
}

}  // namespace

std::size_t EscapeForLog(std::string_view text, char* out, std::size_t room)
{
    static const LogBytes BYTES = CodePageLogBytes();
    return EscapeForLog(text, out, room, BYTES);
}
