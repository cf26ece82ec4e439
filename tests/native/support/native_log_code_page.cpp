// The log's bytes in the native builds, where there is no ANSI code page to
// ask: every byte from 0x80 to 0x9F is taken for a C1 control, the most any
// code page can make of them.
#include "log_text.h"

namespace {

LogBytes StrictestLogBytes()
{
    LogBytes bytes{};
    for (unsigned byte = 0; byte < 256; ++byte)
        bytes[byte] = LogByteForCharacter(byte);
    return bytes;
}

}  // namespace

std::size_t EscapeForLog(std::string_view text, char* out, std::size_t room)
{
    static const LogBytes BYTES = StrictestLogBytes();
    return EscapeForLog(text, out, room, BYTES);
}
