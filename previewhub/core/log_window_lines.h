// The hub's log line as a console window shows it: wrapped between words as
// trigtool's lines are, each further line indented under the event's text
// after the time (a hanging indent). Into a file or a pipe the line stays
// whole, for scripts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The time ("12:00:00 ") that starts every log line.
inline constexpr std::size_t LOG_TIME_WIDTH = 9;

// line (its time first, without a line break) for a window of columns
// columns, short of the last one (a line that fills it would leave an empty
// one below); columns 0, or too few to wrap in, leave it as it is.
std::string LogLinesForWindow(std::string_view line, std::size_t columns);
