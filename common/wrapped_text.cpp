#include "wrapped_text.h"

#include <algorithm>

namespace {

// The further lines of a wrapped line start this much deeper than it.
constexpr std::size_t HANGING_INDENT = 4;

constexpr std::string_view RUN_MARK = ": run: ";

void AppendWrappedLine(std::string& out, std::string_view line, std::size_t width)
{
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    // A hanging indent that leaves too little room is dropped.
    std::size_t hang = indent + HANGING_INDENT;
    if (hang * 2 > width)
        hang = 0;
    std::size_t room = width;
    std::size_t floor = indent;  // a cut comes after the first word
    while (line.size() > room) {
        // The last blank that fits: what stands before it is one line.
        std::size_t cut = line.rfind(' ', room);
        while (cut != std::string_view::npos && cut > floor && line[cut - 1] == ' ')
            --cut;
        std::size_t next = room;
        if (cut == std::string_view::npos || cut <= floor)
            cut = room;  // one word longer than the line
        else
            next = std::min(line.find_first_not_of(' ', cut), line.size());
        out.append(line.substr(0, cut));
        line.remove_prefix(next);
        if (line.empty())
            return;
        out += '\n';
        out.append(hang, ' ');
        room = width - hang;
        floor = 0;
    }
    out.append(line);
}

// A finding's fix ("...: run: COMMAND") goes on a line of its own under the
// words, never cut: the window wraps it, and a copy pastes as one line.
void AppendLineKeepingCommand(std::string& out, std::string_view line, std::size_t width)
{
    const std::size_t run = line.find(RUN_MARK);
    if (run == std::string_view::npos) {
        AppendWrappedLine(out, line, width);
        return;
    }
    AppendWrappedLine(out, line.substr(0, run + 1), width);
    std::size_t hang = std::min(line.find_first_not_of(' '), line.size()) + HANGING_INDENT;
    out += '\n';
    out.append(hang * 2 > width ? 0 : hang, ' ');
    out.append(line.substr(run + 2));
}

}  // namespace

std::string WrappedText(std::string_view text, std::size_t width)
{
    if (width == 0)
        return std::string(text);
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::size_t length = end == std::string_view::npos ? text.size() : end;
        std::size_t content = length > 0 && text[length - 1] == '\r' ? length - 1 : length;
        AppendLineKeepingCommand(out, text.substr(0, content), width);
        out.append(text.substr(content, (end == std::string_view::npos ? length : end + 1) - content));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return out;
}
