// The system calls the plain code of the tools, the editor and the preview
// hub makes for its text: the hub's 8-bit code page and the console. Made by
// Windows in code_page_win32.cpp and console_win32.cpp; in the native lane by
// a stand-in (tests/native/support/common_platform_stand_in.cpp). They hold
// no rule of the product: the rules built on them are plain code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The length in bytes of text in the hub's 8-bit code page, only when that
// spelling is exact: every character has its own there, none is replaced by
// a look-alike (best fit) or the default character. Empty text is exact.
bool ExactEightBitLength(std::wstring_view text, std::size_t& length);
// Spells text into out, which holds the length ExactEightBitLength gave:
// for callers that must own the buffer (and see a failed allocation).
bool SpellExactEightBit(std::wstring_view text, char* out, std::size_t length);
// Whether the unit is an accent that joins the character before it.
bool IsNonSpacingMark(wchar_t unit);
// The code page's number (GetACP: 1252 in Western Europe).
uint32_t SystemCodePageNumber();

// The tools' 8-bit text on the operator's console. The text is in the ANSI
// code page, a console shows its own (OEM) one: on a console the text goes
// out as UTF-16 converted from the ANSI code page, so every character shows
// as itself; redirected to a file or a pipe, the bytes go out as they are,
// for scripts that read them.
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

// Standard input is the console (not a file or a pipe).
bool InputFromConsole();

// Reads standard input until a line ends (Enter), the input ends or a read
// fails.
void WaitForLineOfInput();
