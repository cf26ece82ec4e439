// How the operator's tools and the editor name the first character of a
// text that the hub's 8-bit code page does not have: "line 3: U+03C9 is a
// character the hub's 8-bit code page does not have". Needs no Windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct MissingCharacter {
    std::size_t line;    // from 1, counted in the whole text
    char32_t codePoint;  // a surrogate pair is one code point
};

// The character that starts at unit at of text (UTF-16 units, a line break
// being L'\n'), as FirstCharacterWithoutEightBitSpelling found it.
MissingCharacter MissingCharacterAt(std::wstring_view text, std::size_t at);

// "U+03C9", "U+1F600".
std::string CodePointText(char32_t codePoint);

// "line 3: U+03C9 is a character the hub's 8-bit code page does not have"
std::string MissingCharacterText(const MissingCharacter& missing);
