#include "trigtool.h"

#include <cstdio>

namespace {

// A script that reads the output (a full disk, a closed pipe) must not take
// a cut listing for a whole one.
bool outputFailed = false;

}  // namespace

void Print(std::string_view text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        outputFailed = true;
}

bool OutputComplete()
{
    return std::fflush(stdout) == 0 && !outputFailed;
}

// Standard error is where failures are told: a failure to write there has
// nowhere left to go.
void Fail(std::string_view text)
{
    (void)std::fputs("trigtool: ", stderr);
    (void)std::fwrite(text.data(), 1, text.size(), stderr);
    (void)std::fputc('\n', stderr);
}

int FailUsage(std::string_view text)
{
    Fail(text);
    (void)std::fputs(TOOL_USAGE_TEXT, stderr);
    return TOOL_USAGE;
}
