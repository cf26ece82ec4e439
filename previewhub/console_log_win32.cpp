#include "console_log.h"

#include "common_platform.h"
#include "log_window_lines.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// In a console window the line wraps at its width; false when the output
// is a file or a pipe, where it stays whole, or when there is no memory
// left to wrap it in: then it goes out as it is.
bool WriteForTheWindow(std::string_view line)
{
    const std::size_t columns = ConsoleColumns(StandardStream::Output);
    if (columns == 0)
        return false;
    try {
        std::string shown = LogLinesForWindow(line, columns);
        shown += '\n';
        (void)WriteStandardText(StandardStream::Output, shown);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void WriteLine(void*, std::string_view text)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    // On the stack: the hub logs when it has run out of memory too.
    char line[8 * 1024 + 16];
    int written = std::snprintf(line, sizeof line, "%02u:%02u:%02u ", now.wHour, now.wMinute, now.wSecond);
    std::size_t used = written < 0 ? 0 : static_cast<std::size_t>(written);
    // Room for the line break is kept; on a console the line goes out whole.
    const std::size_t part = std::min(text.size(), sizeof line - used - 1);
    std::memcpy(line + used, text.data(), part);
    used += part;
    // The log is the one place to tell: a line it cannot take is lost.
    if (!WriteForTheWindow(std::string_view(line, used))) {
        line[used++] = '\n';
        (void)WriteStandardText(StandardStream::Output, std::string_view(line, used));
    }
    (void)std::fflush(stdout);
}

// What the system's conversion from its ANSI code page makes of one byte.
ByteConversion AnsiConversion(unsigned char byte)
{
    if (IsDBCSLeadByte(byte))
        return {true, false, 0};
    const char c = static_cast<char>(byte);
    wchar_t wide = 0;
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &c, 1, &wide, 1) != 1)
        return {false, false, 0};
    return {false, true, static_cast<unsigned>(wide)};
}

}  // namespace

LogBytes AnsiCodePageLogBytes()
{
    return CodePageLogBytes(AnsiConversion);
}

const HubLogSink& ConsoleLog()
{
    static const HubLogSink SINK{WriteLine, nullptr, AnsiCodePageLogBytes()};
    return SINK;
}
