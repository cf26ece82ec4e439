/*
 * Turns a text file, or bytes already read, into text of the 8-bit code page without replacing a
 * character, or refuses with a message that tells why. ReadTextFile has ReadWholeFile fetch the
 * bytes and DecodeText convert them. DecodeText settles the encoding from the option and the byte
 * order mark, hands 8-bit bytes on untouched, and takes the others through wide text. The raw
 * bytes are released between those two conversions, so what a later message needs of them is taken
 * before.
 */
#include "write_text_file.h"

#include "common_platform.h"
#include "eight_bit_text.h"
#include "missing_character.h"
#include "tool_platform.h"
#include "utf16_units.h"
#include "write_texts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

enum class Found { Ansi, Utf8, Utf16LittleEndian, Utf16BigEndian };

// What the file is read as, and why: the reason goes into the messages.
struct Reading {
    Found found = Found::Ansi;
    std::size_t markSize = 0;
    // Points at a string literal, so nothing owns it. Empty for Ansi, as DecodeText returns before
    // Decode would quote it.
    const char* because = "";
};

std::string WithError(const std::string& what, const std::string& shown, uint32_t error)
{
    return what + " " + shown + " (error " + std::to_string(error) + ")";
}

// The device Windows opens for path ("NUL"), as its full path ("\\.\nul")
// names it.
std::string DeviceName(const wchar_t* path)
{
    std::wstring full = FullPath(path);
    if (full.empty() || full.size() >= 260 || full.compare(0, 4, L"\\\\.\\") != 0)
        return "of that name";
    std::string device = EntryNameText(full.c_str() + 4);
    for (char& c : device)  // "NUL" as Windows' documents spell it
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return device;
}

// The open file, closed on every way out.
struct OpenTextFile {
    void* file;
    ~OpenTextFile()
    {
        if (file)
            CloseOpenedFile(file);
    }
};

bool StartsWith(const FileBytes& bytes, std::string_view mark)
{
    return bytes.size >= mark.size() && std::memcmp(bytes.data.get(), mark.data(), mark.size()) == 0;
}

Reading ChooseReading(const FileBytes& bytes, TextEncoding encoding)
{
    const std::string_view utf8Mark = "\xef\xbb\xbf", littleMark = "\xff\xfe", bigMark = "\xfe\xff";
    switch (encoding) {
    case TextEncoding::Ansi:
        return {Found::Ansi, 0, ""};
    case TextEncoding::Utf8:
        return {Found::Utf8, StartsWith(bytes, utf8Mark) ? utf8Mark.size() : 0, "as --text-encoding utf-8 says"};
    case TextEncoding::Utf16:
        if (StartsWith(bytes, bigMark))
            return {Found::Utf16BigEndian, 2, "as --text-encoding utf-16 says"};
        return {Found::Utf16LittleEndian, StartsWith(bytes, littleMark) ? littleMark.size() : 0,
                "as --text-encoding utf-16 says"};
    case TextEncoding::FromMark:
        break;
    }
    if (StartsWith(bytes, utf8Mark))
        return {Found::Utf8, utf8Mark.size(), "it starts with UTF-8's byte order mark"};
    if (StartsWith(bytes, littleMark))
        return {Found::Utf16LittleEndian, 2, "it starts with UTF-16's byte order mark"};
    if (StartsWith(bytes, bigMark))
        return {Found::Utf16BigEndian, 2, "it starts with UTF-16's big-endian byte order mark"};
    return {Found::Ansi, 0, ""};
}

// The first line that is not UTF-8, for the message: a line break never
// falls inside a UTF-8 character, so lines can be tried one by one.
std::size_t FirstLineNotUtf8(std::string_view text)
{
    std::size_t line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start && WideFromUtf8(text.substr(start, end - start), nullptr, 0) == 0)
            return line;
        start = end + 1;
    }
    return line;
}

// Where the first half of a surrogate pair stands alone (the file is not
// UTF-16 there); text.size() when none does.
std::size_t FirstLoneSurrogate(std::wstring_view text)
{
    for (std::size_t at = 0; at < text.size(); ++at) {
        const wchar_t unit = text[at];
        if (!IsHighSurrogate(unit) && !IsLowSurrogate(unit))
            continue;
        // A low half met here has no high half before it, since the step below jumps over the
        // second half of a whole pair: D83D DE00 passes, DE00 D83D gives 0.
        if (IsLowSurrogate(unit) || at + 1 == text.size() || !IsLowSurrogate(text[at + 1]))
            return at;
        ++at;
    }
    return text.size();
}

// The wide text; the file's bytes are let go as soon as it is made.
bool Decode(FileBytes& bytes, const Reading& reading, const std::string& shown, std::unique_ptr<wchar_t[]>& wide,
            std::size_t& units, std::string& error)
{
    std::string_view encoded(bytes.data.get() + reading.markSize, bytes.size - reading.markSize);
    if (reading.found == Found::Utf8) {
        std::size_t count = WideFromUtf8(encoded, nullptr, 0);
        // 0 is also the count for no bytes at all: a file holding just a mark is an empty text,
        // not a faulty one.
        if (count == 0 && !encoded.empty()) {
            error = shown + ", line " + std::to_string(FirstLineNotUtf8(encoded)) +
                    ": bytes that are not UTF-8, in a file read as UTF-8 (" + reading.because + ")";
            return false;
        }
        units = count;
        // With nothrow a lack of memory becomes a message naming the file and its size, where
        // std::bad_alloc would end in RunVerb's general "stopped: ".
        wide.reset(new (std::nothrow) wchar_t[units + 1]);
        if (!wide) {
            error = TooLargeText(shown, bytes.size);
            return false;
        }
        if (count > 0 && WideFromUtf8(encoded, wide.get(), count) != count) {
            error = "cannot convert " + shown;
            return false;
        }
    } else {
        if (encoded.size() % 2 != 0) {
            error = shown + " holds an odd number of bytes, in a file read as UTF-16 (" + reading.because + ")";
            return false;
        }
        units = encoded.size() / 2;
        wide.reset(new (std::nothrow) wchar_t[units + 1]);
        if (!wide) {
            error = TooLargeText(shown, bytes.size);
            return false;
        }
        bool big = reading.found == Found::Utf16BigEndian;
        for (std::size_t at = 0; at < units; ++at) {
            // Unsigned first: where char is signed, a byte such as E9 would widen to a negative
            // number and spoil the other half. The bytes 41 00 give 0041 as little-endian, 00 41
            // the same as big-endian.
            auto first = static_cast<unsigned char>(encoded[2 * at]);
            auto second = static_cast<unsigned char>(encoded[2 * at + 1]);
            wide[at] = static_cast<wchar_t>(big ? (first << 8) | second : (second << 8) | first);
        }
        std::wstring_view decoded(wide.get(), units);
        std::size_t lone = FirstLoneSurrogate(decoded);
        if (lone < units) {
            error = shown + ", line " + std::to_string(MissingCharacterAt(decoded, lone).line) +
                    ": bytes that are not UTF-16 (half a surrogate pair), in a file read as UTF-16 (" +
                    reading.because + ")";
            return false;
        }
    }
    // Frees the raw bytes before DecodeText allocates the 8-bit text; encoded points at freed
    // memory from here on.
    bytes = FileBytes{};
    return true;
}

}  // namespace

// Names the first character the code page lacks: its code point, its line,
// and where it stands in that line (the character itself cannot be spelt in
// the tool's 8-bit output, so the line shows it as \uXXXX among the others).
std::string NameMissingCharacter(std::wstring_view text, const std::string& shown)
{
    std::size_t at = FirstCharacterWithoutEightBitSpelling(text);
    // Every character can be spelt, so the conversion failed for some other cause and there is no
    // place to name.
    if (at >= text.size())
        return shown + ": cannot convert the text into the hub's 8-bit code page";

    constexpr std::size_t AROUND = 30;
    std::size_t lineStart = text.rfind(L'\n', at);
    lineStart = lineStart == std::wstring_view::npos ? 0 : lineStart + 1;
    std::size_t lineEnd = std::min(text.find(L'\n', at), text.size());
    if (lineEnd > lineStart && text[lineEnd - 1] == L'\r')
        --lineEnd;
    // Up to 30 units before the character and 29 after it, kept inside its line; the comparison
    // keeps at - AROUND from wrapping below 0. In a line from 50 to 200, a character at 100 gives
    // 70 to 130 with "..." at both ends, and one at 60 starts at 50 without the first.
    std::size_t from = std::max(lineStart, at > AROUND ? at - AROUND : 0);
    std::size_t to = std::min(lineEnd, at + AROUND);
    std::wstring excerpt(text.substr(from, to - from));
    return shown + ", " + MissingCharacterText(MissingCharacterAt(text, at)) + ": \"" +
           (from > lineStart ? "..." : "") + EntryNameText(excerpt.c_str()) + (to < lineEnd ? "..." : "") + "\"";
}

namespace {

// The two words alike, ASCII letters in any case.
bool SameAsciiWord(const wchar_t* word, const wchar_t* other)
{
    auto folded = [](wchar_t unit) { return unit >= L'A' && unit <= L'Z' ? unit - L'A' + L'a' : unit; };
    // The terminator of other differs from any letter of word and so stops the loop too: neither
    // is read past its end.
    for (; *word && folded(*word) == folded(*other); ++word, ++other) {
    }
    return *word == L'\0' && *other == L'\0';
}

}  // namespace

// On false, encoding keeps its value. FromMark has no name here: it is had by leaving the option
// out.
bool ParseTextEncoding(const wchar_t* name, TextEncoding& encoding)
{
    struct Known {
        const wchar_t* name;
        TextEncoding encoding;
    } const known[] = {{L"ansi", TextEncoding::Ansi}, {L"utf-8", TextEncoding::Utf8}, {L"utf-16", TextEncoding::Utf16}};
    for (const Known& k : known)
        if (SameAsciiWord(k.name, name)) {
            encoding = k.encoding;
            return true;
        }
    return false;
}

bool ReadWholeFile(const wchar_t* path, const std::string& shown, FileBytes& bytes, std::string& error)
{
    uint32_t code = 0;
    OpenTextFile file{OpenFileForReading(path, code)};
    if (!file.file) {
        error = WithError("cannot open", shown, code);
        return false;
    }
    if (!OpenedFileOnDisk(file.file)) {
        error = DeviceTextFileText(shown, DeviceName(path));
        return false;
    }
    unsigned long long total = 0;
    if (!OpenedFileSize(file.file, total, code)) {
        error = WithError("cannot read", shown, code);
        return false;
    }
    // Checked before the narrowing to std::size_t and the allocation, both of which rely on a
    // bounded total.
    if (total > LARGEST_TEXT_FILE) {
        error = TooLargeText(shown, total) + " (it takes " + std::to_string(LARGEST_TEXT_FILE >> 20) + " MB at most)";
        return false;
    }
    bytes.data.reset(new (std::nothrow) char[static_cast<std::size_t>(total) + 1]);
    if (!bytes.data) {
        error = TooLargeText(shown, total);
        return false;
    }
    std::size_t held = 0;
    while (held < total) {
        // At most 16 MiB a call, which fits the 32-bit count; after a short read the loop goes on
        // from held.
        auto wanted = static_cast<uint32_t>(std::min<unsigned long long>(total - held, 1u << 24));
        uint32_t got = 0;
        if (!ReadOpenedFile(file.file, bytes.data.get() + held, wanted, got, code)) {
            error = WithError("cannot read", shown, code);
            return false;
        }
        if (got == 0)
            break;  // it shrank while read: what is there
        held += got;
    }
    // held, not total: when the file shrank, the rest of the buffer was never filled.
    bytes.size = held;
    return true;
}

bool ReadTextFile(const wchar_t* path, TextEncoding encoding, EightBitText& text, std::string& error)
{
    const std::string shown = EntryNameText(path);
    FileBytes bytes;
    if (!ReadWholeFile(path, shown, bytes, error))
        return false;
    return DecodeText(bytes, encoding, shown, text, error);
}

bool DecodeText(FileBytes& bytes, TextEncoding encoding, const std::string& shown, EightBitText& text,
                std::string& error)
{
    Reading reading = ChooseReading(bytes, encoding);
    if (reading.found == Found::Ansi) {
        // The buffer changes owner without a copy; bytes no longer holds the text afterwards.
        text.bytes = std::move(bytes.data);
        text.size = bytes.size;
        return true;
    }

    // Decode releases bytes, and the message about memory below still needs the file's size.
    const std::size_t fileSize = bytes.size;
    std::unique_ptr<wchar_t[]> wide;
    std::size_t units = 0;
    if (!Decode(bytes, reading, shown, wide, units, error))
        return false;
    std::wstring_view typed(wide.get(), units);
    std::size_t length = 0;
    if (!ExactEightBitLength(typed, length)) {
        error = NameMissingCharacter(typed, shown);
        return false;
    }
    text.bytes.reset(new (std::nothrow) char[length + 1]);
    if (!text.bytes) {
        error = TooLargeText(shown, fileSize);
        return false;
    }
    if (!SpellExactEightBit(typed, text.bytes.get(), length)) {
        error = NameMissingCharacter(typed, shown);
        return false;
    }
    text.size = length;
    return true;
}
