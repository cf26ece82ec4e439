// What the log writes of client bytes, into a buffer of any size: against
// a model that escapes the whole text and cuts it at the last whole escape
// or character that fits; the buffer is exactly its size, so a byte past it
// is an error of AddressSanitizer's. Under two code pages' tables, both
// written out here rather than taken from the product: Latin-1, whose bytes
// 0x80-0x9F are all C1 controls and 0xA0 and 0xAD show as a blank or
// nothing, and one shaped like a double-byte code page, whose lead bytes
// take the next byte with them. The product's own Latin-1 table and its
// verdict on any character must agree, no byte that is no visible
// character may reach the log, and what a reader sees is the rest.
#include "fuzz_check.h"
#include "log_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The characters that are no visible character: C0 (U+0000-U+001F), DEL,
// the C1 controls (U+0080-U+009F), and those that show as nothing or as a
// plain blank other than the space.
bool Invisible(unsigned character)
{
    struct Range {
        unsigned first, last;
    };
    static constexpr Range INVISIBLE[] = {
        {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00A0, 0x00A0}, {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C},
        {0x115F, 0x1160}, {0x1680, 0x1680}, {0x180E, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F},
        {0x3000, 0x3000}, {0x3164, 0x3164}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0},
    };
    for (const Range& range : INVISIBLE)
        if (character >= range.first && character <= range.last)
            return true;
    return false;
}

// Latin-1: each byte the character of its number.
LogBytes LatinOneBytes()
{
    LogBytes bytes{};
    for (unsigned byte = 0; byte < 256; ++byte)
        bytes[byte] = Invisible(byte) ? LogByte::Control : LogByte::Shown;
    return bytes;
}

// C0 and DEL, lead bytes 0x81-0x9F and 0xE0-0xFC, every other byte shown.
LogBytes DoubleByteBytes()
{
    LogBytes bytes{};
    for (unsigned byte = 0; byte < 256; ++byte)
        bytes[byte] = byte < 0x20 || byte == 0x7F                                        ? LogByte::Control
                      : (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? LogByte::Lead
                                                                                         : LogByte::Shown;
    return bytes;
}

// Whether a byte of the log is a control of the given table, outside the
// second byte of a double-byte character.
bool ControlReachesLog(std::string_view logged, const LogBytes& bytes)
{
    for (std::size_t at = 0; at < logged.size(); ++at) {
        const LogByte kind = bytes[static_cast<unsigned char>(logged[at])];
        if (kind == LogByte::Control)
            return true;
        if (kind == LogByte::Lead)
            ++at;
    }
    return false;
}

std::string Escaped(unsigned char byte)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    return {'\\', 'x', HEX[byte >> 4], HEX[byte & 0x0F]};
}

void Check(const std::string& text, std::size_t room, const LogBytes& bytes)
{
    // The model: each character's own form, then as many whole forms as
    // fit before the NUL.
    std::vector<std::string> forms;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        const unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (bytes[byte] == LogByte::Lead && at + 1 < text.size() && next >= 0x40 && next != 0x7F) {
            forms.push_back(text.substr(at, 2));
            ++at;
        } else if (bytes[byte] == LogByte::Shown) {
            forms.emplace_back(1, text[at]);
        } else {
            forms.push_back(Escaped(byte));
        }
    }
    std::string expected;
    for (const std::string& form : forms) {
        if (room == 0 || expected.size() + form.size() > room - 1)
            break;
        expected += form;
    }

    std::unique_ptr<char[]> out(new char[room]);
    const std::size_t used = EscapeForLog(text, out.get(), room, bytes);
    if (room == 0) {
        FUZZ_CHECK(used == 0);
        return;
    }
    FUZZ_CHECK(used < room);
    FUZZ_CHECK(out[used] == '\0');
    FUZZ_CHECK(std::string(out.get(), used) == expected);
    FUZZ_CHECK(!ControlReachesLog(std::string_view(out.get(), used), bytes));

    // What a reader sees: every form but the escapes of the controls.
    std::string visible;
    for (std::size_t at = 0, form = 0; at < text.size(); ++form) {
        const std::size_t length = forms[form].size() == 4 ? 1 : forms[form].size();  // an escape stands for one byte
        if (bytes[static_cast<unsigned char>(text[at])] != LogByte::Control)
            visible.append(text, at, length);
        at += length;
    }
    FUZZ_CHECK(VisibleBytes(text, bytes) == visible);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const LogBytes LATIN_ONE = LatinOneBytes();
    static const LogBytes DOUBLE_BYTE = DoubleByteBytes();
    static const bool PRODUCT_TABLE_AGREES = LatinOneLogBytes() == LATIN_ONE;
    FUZZ_CHECK(PRODUCT_TABLE_AGREES);
    FuzzedDataProvider input(data, size);
    // The character the log is asked about, by its number.
    const unsigned character = input.ConsumeIntegralInRange<unsigned>(0, 0x10FFFF);
    FUZZ_CHECK((LogByteForCharacter(character) == LogByte::Control) == Invisible(character));
    const std::size_t room = input.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::string text = input.ConsumeRemainingBytesAsString();
    Check(text, room, LATIN_ONE);
    Check(text, room, DOUBLE_BYTE);
    return 0;
}
