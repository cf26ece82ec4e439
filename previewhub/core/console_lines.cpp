#include "console_lines.h"

int TakeConsoleBytes(ConsoleLines& lines, std::string_view bytes)
{
    int stats = 0;
    for (char c : bytes) {
        if (c == '\n') {
            std::string_view line(lines.line, lines.length);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            stats += !lines.overlong && line == "stats";
            lines.length = 0;
            lines.overlong = false;
        } else if (lines.length < sizeof lines.line) {
            lines.line[lines.length++] = c;
        } else {
            lines.overlong = true;
        }
    }
    return stats;
}
