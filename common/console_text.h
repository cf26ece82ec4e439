// The operator's console window and the tools' 8-bit text. The text is in
// the ANSI code page, a console shows its own (OEM) one: on a console the
// text goes out as UTF-16 converted from the ANSI code page, so every
// character shows as itself; redirected to a file or a pipe, the bytes go
// out as they are, for scripts that read them.
#pragma once

#include <cstddef>
#include <string_view>

enum class StandardStream { Output, Error };

// Writes text to standard output or error as above; false when not all of
// it was written. Whole calls do not mix between threads on a console.
bool WriteStandardText(StandardStream stream, std::string_view text);

// The columns of the console window the stream shows in; 0 when it is
// redirected to a file or a pipe.
std::size_t ConsoleColumns(StandardStream stream);

// The program shares its console with no other process: Explorer made the
// console for it, and the window closes as the program ends.
bool AloneInConsole();

// For a program that stops with an error in a window of its own: when it is
// alone in its console and reads from it, says "Press Enter to close this
// window." on standard error and waits for Enter or the end of the input.
// Whether it waited; redirected input never waits.
bool WaitForEnterIfAlone();
