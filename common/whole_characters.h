// Where 8-bit text can be cut into pieces that convert on their own, as the
// console writes it piece by piece. Needs no Windows.
#pragma once

#include <cstddef>
#include <string_view>

// How the code page's bytes make characters.
struct CodePageBytes {
    bool utf8;                               // the ANSI code page is UTF-8 (Windows' "beta" option)
    bool (*isLeadByte)(unsigned char byte);  // starts a double-byte character; never for single-byte code pages
};

// How many bytes from the start of text, at most most, convert on their own:
// never half of a double-byte character, nor of a UTF-8 one. A piece that
// cannot end on a whole character (a run of continuation bytes) ends at most.
std::size_t WholeCharacters(std::string_view text, std::size_t most, const CodePageBytes& codePage);
