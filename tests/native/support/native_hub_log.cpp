// The hub's log in the native builds: formatted as the hub formats it, and
// kept for the harness to look at instead of being written out.
#include "hub_log.h"

#include "native_hub_log.h"

#include <cstdarg>
#include <cstdio>

std::size_t loggedLines = 0;

void HubLog(const char* format, ...)  // NOLINT(cert-dcl50-cpp)
{
    char text[2048];
    va_list arguments;
    va_start(arguments, format);
    if (std::vsnprintf(text, sizeof text, format, arguments) < 0)
        text[0] = '\0';
    va_end(arguments);
    ++loggedLines;
}
