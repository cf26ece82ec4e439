// The text of "write --text-file": the file read whole and brought into the
// hub's 8-bit code page, exactly, from the encoding it is in.
#pragma once

#include "tool_platform.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

enum class TextEncoding {
    FromMark,  // a UTF-8 or UTF-16 byte order mark says; without one, 8-bit as it is
    Ansi,      // 8-bit in the code page already: the bytes as they are
    Utf8,
    Utf16,  // little-endian unless a byte order mark says otherwise
};

// "ansi", "utf-8" or "utf-16", in any case; false for anything else.
bool ParseTextEncoding(const wchar_t* name, TextEncoding& encoding);

// Held in a buffer of its own, as a text too large for memory must be told
// apart from one that was read.
struct EightBitText {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view View() const { return {bytes.get(), size}; }
};

// False with the reason in error: the file cannot be read, is too large for
// memory, is not in the encoding it is read in, or holds a character the
// code page does not have (named with its line).
bool ReadTextFile(const wchar_t* path, TextEncoding encoding, EightBitText& text, std::string& error);

// The same for bytes read already (shown so in messages), which it takes
// over: a trigger's own text read again in the encoding it was written in.
bool DecodeText(FileBytes& bytes, TextEncoding encoding, const std::string& shown, EightBitText& text,
                std::string& error);

// The refusal of a text holding a character the code page lacks: where it
// is (shown: the file or option), its code point and line, and the line
// around it.
std::string NameMissingCharacter(std::wstring_view text, const std::string& shown);

// Reads the whole file at path (shown so in messages); false
// with the reason in error: it cannot be opened or read, it is a device,
// or it is larger than LARGEST_TEXT_FILE or than memory holds. A file that
// shrinks while it is read gives what is there.
bool ReadWholeFile(const wchar_t* path, const std::string& shown, FileBytes& bytes, std::string& error);
