#include "hub_log.h"

#include "console_text.h"
#include "log_text.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

// A C variadic, so that the compiler checks every call's format and
// arguments (a parameter pack would lose that).
void HubLog(const char* format, ...)  // NOLINT(cert-dcl50-cpp)
{
    // On the stack: the hub logs when it has run out of memory too.
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    if (std::vsnprintf(text, sizeof text, format, arguments) < 0)
        text[0] = '\0';
    va_end(arguments);
    SYSTEMTIME now;
    GetLocalTime(&now);
    char line[4 * sizeof text + 16];
    int written = std::snprintf(line, sizeof line, "%02u:%02u:%02u ", now.wHour, now.wMinute, now.wSecond);
    std::size_t used = written < 0 ? 0 : static_cast<std::size_t>(written);
    // Room for the line break is kept; on a console the line goes out whole.
    used += EscapeForLog(text, line + used, sizeof line - used - 1);
    line[used++] = '\n';
    // The log is the one place to tell: a line it cannot take is lost.
    (void)WriteStandardText(StandardStream::Output, std::string_view(line, used));
    (void)std::fflush(stdout);
}
