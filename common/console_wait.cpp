#include "console_wait.h"

#include "common_platform.h"

#include <cstdio>

bool WaitForEnterIfAlone()
{
    if (!AloneInConsole() || !InputFromConsole())
        return false;
    (void)std::fflush(stdout);
    (void)WriteStandardText(StandardStream::Error, "Press Enter to close this window.\n");
    (void)std::fflush(stderr);
    WaitForLineOfInput();
    return true;
}
