// The log's bytes in the native builds, where there is no ANSI code page to
// ask: every byte from 0x80 to 0x9F is taken for a C1 control, the most any
// code page can make of them.
#include "log_text.h"

std::size_t EscapeForLog(std::string_view text, char* out, std::size_t room)
{
    static const LogBytes BYTES = LatinOneLogBytes();
    return EscapeForLog(text, out, room, BYTES);
}
