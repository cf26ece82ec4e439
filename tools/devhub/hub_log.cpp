/*
 * Prints one line to standard output, prefixed with the local time; text beyond the 2048-byte
 * buffer is cut, but the newline, written separately, still ends the line.
 */
#include "hub_log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

void HubLog(const char* format, ...)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    char line[2048];
    int used = std::snprintf(line, sizeof line, "%02u:%02u:%02u ", now.wHour, now.wMinute, now.wSecond);
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line + used, sizeof line - used, format, arguments);
    va_end(arguments);
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
