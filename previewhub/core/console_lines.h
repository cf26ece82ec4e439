// The operator's lines on the hub's standard input, as they come in pieces
// of whatever size the reads give. Only "stats" means anything.
#pragma once

#include <cstddef>
#include <string_view>

struct ConsoleLines {
    char line[64];  // the unfinished line; a longer one is no command
    std::size_t length = 0;
    bool overlong = false;
};

// Takes the next bytes of input; how many lines "stats" (with or without
// CR before the LF) they complete.
int TakeConsoleBytes(ConsoleLines& lines, std::string_view bytes);
