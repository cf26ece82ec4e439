#include "common_platform.h"
#include "trigtool.h"
#include "wrapped_text.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// A script that reads the output (a full disk, a closed pipe) must not take
// a cut listing for a whole one.
bool outputFailed = false;

// The blanks a wrapped line's further lines start with, as WrappedText
// indents them.
std::size_t HangingIndent(std::string_view line, std::size_t width)
{
    std::size_t hang = std::min(line.find_first_not_of(' '), line.size()) + 4;
    return hang * 2 > width ? 0 : hang;
}

// In a console window, lines wrap between words short of its last column
// (a line that fills it would leave an empty one below); into a file or a
// pipe they stay whole, for scripts. A fix's command ("run: COMMAND") goes
// on a line of its own, never cut: the window wraps it, and a copy of it
// pastes as one line.
std::string ForTheWindow(StandardStream stream, std::string_view text)
{
    std::size_t columns = ConsoleColumns(stream);
    std::size_t width = columns > 1 ? columns - 1 : 0;
    if (width == 0)
        return std::string(text);
    std::string out;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        std::size_t run = line.find(": run: ");
        if (run == std::string_view::npos) {
            out += WrappedText(line, width);
            continue;
        }
        out += WrappedText(line.substr(0, run + 1), width);
        out += '\n';
        out.append(HangingIndent(line, width), ' ');
        out.append(line.substr(run + 2));
    }
    return out;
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
