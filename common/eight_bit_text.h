// 8-bit text in the system's ANSI code page, over the code page's calls
// (common_platform.h): its exact spelling of wide text, the first character
// it lacks, and the one-line form the operator's tools show of a name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// ExactEightBitLength and SpellExactEightBit together, into a string.
bool ExactEightBitText(std::wstring_view text, std::string& eightBit);
// Where the first character without an exact spelling starts in text (a
// surrogate pair is one character); text.size() when every one has one.
std::size_t FirstCharacterWithoutEightBitSpelling(std::wstring_view text);

// A name or path as 8-bit text to show: exact where the code page writes
// it, each character it cannot write as \uXXXX, control characters as \xNN.
std::string EntryNameText(const wchar_t* name);
