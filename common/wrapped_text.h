// Text made for a console window: each line longer than the window is
// wrapped between words, its further lines indented under its start (a
// hanging indent). Needs no Windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// text with every line longer than width columns (one byte each, as in a
// single-byte code page) wrapped between words; a word longer than a line
// is cut. A finding's command ("...: run: COMMAND") goes on a line of its
// own, never cut, as one line to copy. Line ends ("\n", "\r\n") stay as
// they are; width 0 leaves text as it is.
std::string WrappedText(std::string_view text, std::size_t width);
