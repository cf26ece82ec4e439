// The text of "write --text-file" read from any bytes in any of the four
// ways (--text-encoding ansi, utf-8, utf-16, or as the byte order mark
// says), against a decoder written out here: a UTF-8 or UTF-16 mark and
// which one wins, strict UTF-8, both UTF-16 byte orders, an odd byte count
// and half a surrogate pair refused with the line they are on, and the
// decoded text brought into the code page exactly or refused at the first
// character it lacks. Bytes read as 8-bit text pass unchanged.
#include "common_platform.h"
#include "fuzz_check.h"
#include "memory_file.h"
#include "write_text_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

const std::string SHOWN = "text.txt";

enum class Decoding { EightBit, Utf8, Utf16LittleEndian, Utf16BigEndian };

struct Choice {
    Decoding decoding = Decoding::EightBit;
    std::size_t markSize = 0;
    std::string because;  // why, as the refusals say it
};

bool Starts(std::string_view bytes, std::string_view mark)
{
    return bytes.substr(0, mark.size()) == mark;
}

// Which decoding the file gets: an option names one; without it a mark
// does, UTF-8's tried first; no mark leaves the bytes as they are. Under
// utf-16 a big-endian mark turns the order round, and without a mark the
// order is little-endian.
Choice Choose(std::string_view file, TextEncoding encoding)
{
    const std::string_view utf8 = "\xef\xbb\xbf", little = "\xff\xfe", big = "\xfe\xff";
    switch (encoding) {
    case TextEncoding::Ansi:
        return {};
    case TextEncoding::Utf8:
        return {Decoding::Utf8, Starts(file, utf8) ? 3u : 0u, "as --text-encoding utf-8 says"};
    case TextEncoding::Utf16:
        if (Starts(file, big))
            return {Decoding::Utf16BigEndian, 2, "as --text-encoding utf-16 says"};
        return {Decoding::Utf16LittleEndian, Starts(file, little) ? 2u : 0u, "as --text-encoding utf-16 says"};
    case TextEncoding::FromMark:
        break;
    }
    if (Starts(file, utf8))
        return {Decoding::Utf8, 3, "it starts with UTF-8's byte order mark"};
    if (Starts(file, little))
        return {Decoding::Utf16LittleEndian, 2, "it starts with UTF-16's byte order mark"};
    if (Starts(file, big))
        return {Decoding::Utf16BigEndian, 2, "it starts with UTF-16's big-endian byte order mark"};
    return {};
}

std::size_t LineAt(std::u16string_view units, std::size_t at)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < at; ++i)
        line += units[i] == u'\n';
    return line;
}

std::size_t LineAt(std::string_view bytes, std::size_t at)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < at; ++i)
        line += bytes[i] == '\n';
    return line;
}

// Strict UTF-8 into UTF-16 units: shortest forms only, no surrogates,
// nothing past U+10FFFF. The offset of the first bad sequence otherwise.
std::optional<std::size_t> DecodeUtf8(std::string_view bytes, std::u16string& units)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
        const unsigned lead = byte(0);
        std::size_t length = 0;
        char32_t point = 0, least = 0;
        if (lead < 0x80) {
            length = 1, point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, point = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, point = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, point = lead & 0x07, least = 0x10000;
        } else {
            return at;
        }
        if (bytes.size() - at < length)
            return at;
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(i) & 0xC0) != 0x80)
                return at;
            point = point << 6 | (byte(i) & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return at;
        if (point >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(point);
        }
        at += length;
    }
    return std::nullopt;
}

// The unit where half a surrogate pair stands alone, if any.
std::optional<std::size_t> LoneSurrogate(std::u16string_view units)
{
    for (std::size_t at = 0; at < units.size(); ++at) {
        const bool high = units[at] >= 0xD800 && units[at] <= 0xDBFF;
        const bool low = units[at] >= 0xDC00 && units[at] <= 0xDFFF;
        if (low || (high && (at + 1 == units.size() || units[at + 1] < 0xDC00 || units[at + 1] > 0xDFFF)))
            return at;
        if (high)
            ++at;
    }
    return std::nullopt;
}

struct Expected {
    bool read = true;
    std::string text;   // when read
    std::string error;  // when not
};

Expected Model(std::string_view file, TextEncoding encoding)
{
    const Choice choice = Choose(file, encoding);
    if (choice.decoding == Decoding::EightBit)
        return {true, std::string(file), ""};
    const std::string_view encoded = file.substr(choice.markSize);
    std::u16string units;
    if (choice.decoding == Decoding::Utf8) {
        if (std::optional<std::size_t> bad = DecodeUtf8(encoded, units))
            return {false, "",
                    SHOWN + ", line " + std::to_string(LineAt(encoded, *bad)) +
                        ": bytes that are not UTF-8, in a file read as UTF-8 (" + choice.because + ")"};
    } else {
        if (encoded.size() % 2 != 0)
            return {false, "",
                    SHOWN + " holds an odd number of bytes, in a file read as UTF-16 (" + choice.because + ")"};
        const bool big = choice.decoding == Decoding::Utf16BigEndian;
        for (std::size_t at = 0; at < encoded.size(); at += 2) {
            const unsigned first = static_cast<unsigned char>(encoded[at]);
            const unsigned second = static_cast<unsigned char>(encoded[at + 1]);
            units += static_cast<char16_t>(big ? first << 8 | second : second << 8 | first);
        }
        if (std::optional<std::size_t> lone = LoneSurrogate(units))
            return {false, "",
                    SHOWN + ", line " + std::to_string(LineAt(units, *lone)) +
                        ": bytes that are not UTF-16 (half a surrogate pair), in a file read as UTF-16 (" +
                        choice.because + ")"};
    }
    // Into the code page exactly: the platform's spelling, or the first
    // character it lacks named.
    const std::wstring wide(units.begin(), units.end());
    std::size_t length = 0;
    if (!ExactEightBitLength(wide, length))
        return {false, "", NameMissingCharacter(wide, SHOWN)};
    std::string spelt(length, '\0');
    FUZZ_CHECK(SpellExactEightBit(wide, spelt.data(), length));
    return {true, spelt, ""};
}

}  // namespace

// The first byte chooses the reading; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const TextEncoding encodings[] = {TextEncoding::FromMark, TextEncoding::Ansi, TextEncoding::Utf8,
                                      TextEncoding::Utf16};
    const TextEncoding encoding = encodings[data[0] % 4];
    const std::string file(reinterpret_cast<const char*>(data + 1), size - 1);
    MemoryFolder().clear();
    MemoryFolder()[SHOWN] = file;

    EightBitText text;
    std::string error;
    const bool read = ReadTextFile(L"text.txt", encoding, text, error);
    const Expected expected = Model(file, encoding);
    FUZZ_CHECK(read == expected.read);
    if (!read) {
        FUZZ_CHECK(error == expected.error);
        return 0;
    }
    FUZZ_CHECK(text.View() == expected.text);
    return 0;
}
