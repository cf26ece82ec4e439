#include "hub_log.h"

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
    int used = std::snprintf(line, sizeof line, "%02u:%02u:%02u ", now.wHour, now.wMinute, now.wSecond);
    if (used < 0)
        used = 0;
    EscapeForLog(text, line + used, sizeof line - used);
    // The log is the one place to tell: a line it cannot take is lost.
    (void)std::fputs(line, stdout);
    (void)std::fputc('\n', stdout);
    (void)std::fflush(stdout);
}
