// What the hub's console log writes of a text that may come from a client:
// every byte that is not a visible character in the code page the log is
// shown in as \xNN: controls (C0, DEL and bytes that convert to C1), so no
// client can start a line of its own in the log or send the operator's
// terminal an escape sequence, and characters that show as nothing or as a
// plain blank (the no-break space 0xA0, the soft hyphen 0xAD, the
// direction marks...), so no nick or text reads as another. The same
// characters written in UTF-8 (a zero-width space, a right-to-left
// override, a byte order mark...) are escaped byte by byte whatever the
// code page, as a client or terminal reading UTF-8 would show nothing of
// them; and a backslash a client typed is written as \x5C (ForLog), so
// that nothing a client sends reads as one of the log's escapes. Other
// 8-bit characters, "é" and "€" among them, are written as they are.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// What a byte is in the code page the log is shown in.
enum class LogByte : unsigned char {
    Shown,
    Control,  // not a visible character: written as \xNN
    Lead,     // the first of a double-byte character
};
using LogBytes = std::array<LogByte, 256>;

// A character (a Unicode code point) as the log takes it.
LogByte LogByteForCharacter(unsigned codePoint);

// Each byte taken as the character of its own number (Latin-1): bytes
// 0x80-0x9F are all C1 controls, the most any code page makes of them.
LogBytes LatinOneLogBytes();

// What a code page's conversion makes of one byte: the first of a
// double-byte character, no character, or the character of that number.
struct ByteConversion {
    bool lead = false;
    bool converts = false;
    unsigned character = 0;
};

// The table of a code page whose conversion (the system's, passed in) is
// asked about each byte from 0x80 on; below it every code page has ASCII.
// What is a control is decided after the conversion: in 1252 that is C0,
// DEL and the five bytes it leaves undefined (0x81 0x8D 0x8F 0x90 0x9D,
// which convert to C1 controls or to nothing); "€" and "»" are shown.
LogBytes CodePageLogBytes(ByteConversion (*convert)(unsigned char byte));

// Writes text into out (room bytes, a NUL after the last) with the bytes
// that bytes calls controls and the hidden UTF-8 sequences escaped; a lead
// byte goes with the byte after it when that one can be the second of a
// double-byte character (and starts no hidden UTF-8 sequence), else it is
// escaped too. An
// escape, hidden sequence or character that does not fit whole is left
// out with all after it. The number of bytes written before the NUL.
std::size_t EscapeForLog(std::string_view text, char* out, std::size_t room, const LogBytes& bytes);

// A client's text (a nick) as an argument of a log line: escaped as
// EscapeForLog escapes it, and each backslash outside a double-byte
// character as \x5C; cut as EscapeForLog cuts it past 255 bytes. Made
// of visible characters and escapes, it passes the line's own escaping as
// it is.
struct LoggedText {
    char text[256];
};
LoggedText ForLog(std::string_view clientText, const LogBytes& bytes);

// The text as a reader sees it: without the bytes that are not a visible
// character and the hidden UTF-8 sequences (a double-byte character
// whole). May throw std::bad_alloc.
std::string VisibleBytes(std::string_view text, const LogBytes& bytes);
