// 8-bit text in the system's ANSI code page: its exact spelling of wide
// text, and the one-line forms the operator's tools show.
#pragma once

#include "shown_text.h"

#include <string>
#include <string_view>

// The text in the hub's 8-bit code page, only when that spelling is exact:
// it reads back as the same text. Empty text is exact.
bool ExactEightBitText(std::wstring_view text, std::string& eightBit);

// A name or path as 8-bit text to show: exact where the code page writes
// it, each character it cannot write as \uXXXX, control characters as \xNN.
std::string EntryNameText(const wchar_t* name);
