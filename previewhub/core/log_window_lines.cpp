#include "log_window_lines.h"

#include "wrapped_text.h"

namespace {

// Fewer columns than this after the time and a line of text is no use.
constexpr std::size_t LEAST_TEXT_WIDTH = 20;

}  // namespace

std::string LogLinesForWindow(std::string_view line, std::size_t columns)
{
    if (columns < LOG_TIME_WIDTH + LEAST_TEXT_WIDTH + 1 || line.size() < LOG_TIME_WIDTH)
        return std::string(line);
    const std::string_view time = line.substr(0, LOG_TIME_WIDTH);
    const std::string wrapped = WrappedText(line.substr(LOG_TIME_WIDTH), columns - 1 - LOG_TIME_WIDTH);
    std::string shown(time);
    shown.reserve(line.size() + wrapped.size() / 4);
    for (char c : wrapped) {
        shown += c;
        if (c == '\n')
            shown.append(LOG_TIME_WIDTH, ' ');
    }
    return shown;
}
