// 8-bit text in the system's ANSI code page: its exact spelling of wide
// text, and the one-line forms the operator's tools show. The first four
// functions and SystemCodePageNumber ask the platform (code_page_win32.cpp); the rest
// is plain code built on them (eight_bit_text.cpp).
#pragma once

#include "shown_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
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
// ExactEightBitLength and SpellExactEightBit together, into a string.
bool ExactEightBitText(std::wstring_view text, std::string& eightBit);
// Where the first character without an exact spelling starts in text (a
// surrogate pair is one character); text.size() when every one has one.
std::size_t FirstCharacterWithoutEightBitSpelling(std::wstring_view text);

// A name or path as 8-bit text to show: exact where the code page writes
// it, each character it cannot write as \uXXXX, control characters as \xNN.
std::string EntryNameText(const wchar_t* name);
