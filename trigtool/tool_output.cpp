#include "console_text.h"
#include "trigtool.h"

#include <cstdio>

namespace {

// A script that reads the output (a full disk, a closed pipe) must not take
// a cut listing for a whole one.
bool outputFailed = false;

}  // namespace

void Print(std::string_view text)
{
    if (!WriteStandardText(StandardStream::Output, text))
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
    (void)WriteStandardText(StandardStream::Error, "trigtool: ");
    (void)WriteStandardText(StandardStream::Error, text);
    (void)WriteStandardText(StandardStream::Error, "\n");
}

int FailUsage(std::string_view text)
{
    Fail(text);
    (void)WriteStandardText(StandardStream::Error, TOOL_USAGE_TEXT);
    return TOOL_USAGE;
}
