#include "hub_log.h"

#include <cstdarg>
#include <cstdio>

// A C variadic, so that the compiler checks every call's format and
// arguments (a parameter pack would lose that).
void HubLog(const HubLogSink& log, const char* format, ...)  // NOLINT(cert-dcl50-cpp)
{
    if (log.write == nullptr)
        return;
    // On the stack: the hub logs when it has run out of memory too.
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    if (std::vsnprintf(text, sizeof text, format, arguments) < 0)
        text[0] = '\0';
    va_end(arguments);
    char line[4 * sizeof text];
    const std::size_t used = EscapeForLog(text, line, sizeof line, log.bytes);
    log.write(log.context, std::string_view(line, used));
}
