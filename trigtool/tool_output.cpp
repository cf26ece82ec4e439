#include "tool_output.h"

#include "common_platform.h"
#include "trigtool.h"
#include "wrapped_text.h"

#include <cstdio>
#include <string>

namespace {

// A script that reads the output (a full disk, a closed pipe) must not take
// a cut listing for a whole one.
bool outputFailed = false;

// In a console window, lines wrap between words short of its last column
// (a line that fills it would leave an empty one below), a fix's command on
// a line of its own; into a file or a pipe they stay whole, for scripts.
std::string ForTheWindow(StandardStream stream, std::string_view text)
{
    std::size_t columns = ConsoleColumns(stream);
    return WrappedText(text, columns > 1 ? columns - 1 : 0);
}

}  // namespace

void Print(std::string_view text)
{
    if (!WriteStandardText(StandardStream::Output, ForTheWindow(StandardStream::Output, text)))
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
    std::string line = "trigtool: ";
    line.append(text);
    line += '\n';
    (void)WriteStandardText(StandardStream::Error, ForTheWindow(StandardStream::Error, line));
}

int FailUsage(std::string_view text)
{
    Fail(text);
    (void)WriteStandardText(StandardStream::Error, ForTheWindow(StandardStream::Error, TOOL_USAGE_TEXT));
    return TOOL_USAGE;
}
