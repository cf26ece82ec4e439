#include "hub_log.h"

#include "console_text.h"
#include "log_text.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

void HubLog(const char* format, ...)
{
    // On the stack: the hub logs when it has run out of memory too.
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char line[4 * sizeof text + 16];
    auto used = static_cast<std::size_t>(
        std::snprintf(line, sizeof line, "%02u:%02u:%02u ", now.wHour, now.wMinute, now.wSecond));
    // Room for the line break is kept; on a console the line goes out whole.
    used += EscapeForLog(text, line + used, sizeof line - used - 1);
    line[used++] = '\n';
    (void)WriteStandardText(StandardStream::Output, std::string_view(line, used));
    (void)std::fflush(stdout);
}
