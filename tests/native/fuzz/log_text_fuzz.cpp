// What the log writes of client bytes, into a buffer of any size (a
// client's text for a line's argument into its fixed one): against a model
// that escapes the whole text and cuts it at the last whole escape or
// character that fits; the buffer is exactly its size, so a byte past it is
// an error of AddressSanitizer's. Under two code pages' tables, both
// written out here rather than taken from the product: Latin-1, whose bytes
// 0x80-0x9F are all C1 controls and 0xA0 and 0xAD show as a blank or
// nothing, and one shaped like a double-byte code page, whose lead bytes
// take the next byte with them and some of whose bytes convert to no
// character. In either, a UTF-8 sequence of a character that shows as
// nothing is escaped whole, and a client's text has each backslash outside
// a double-byte character escaped too. The product's tables of both code
// pages, made from their conversions, and its verdict on any character
// must agree with the harness's; no byte that is no visible character may
// reach the log, and what a reader sees is the rest.
#include "fuzz_check.h"
#include "invisible_model.h"
#include "log_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using invisible_model::HiddenAt;
using invisible_model::Invisible;

// Latin-1: each byte the character of its number.
LogBytes LatinOneBytes()
{
    LogBytes bytes{};
    for (unsigned byte = 0; byte < 256; ++byte)
        bytes[byte] = Invisible(byte) ? LogByte::Control : LogByte::Shown;
    return bytes;
}

// The double-byte code page's bytes: lead bytes 0x81-0x9F and 0xE0-0xFC,
// no character for 0x80, 0xA0 and 0xFD-0xFF, half-width katakana for
// 0xA1-0xDF.
bool IsLead(unsigned byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

bool IsUndefined(unsigned byte)
{
    return byte == 0x80 || byte == 0xA0 || byte >= 0xFD;
}

// C0 and DEL, the lead bytes, the bytes of no character as controls, every
// other byte shown.
LogBytes DoubleByteBytes()
{
    LogBytes bytes{};
    for (unsigned byte = 0; byte < 256; ++byte)
        bytes[byte] = byte < 0x20 || byte == 0x7F || IsUndefined(byte) ? LogByte::Control
                      : IsLead(byte)                                   ? LogByte::Lead
                                                                       : LogByte::Shown;
    return bytes;
}

// The two code pages as a system's conversion tells them, for the
// product's own table of a code page.
ByteConversion LatinOneConversion(unsigned char byte)
{
    return {false, true, byte};
}

ByteConversion DoubleByteConversion(unsigned char byte)
{
    if (IsLead(byte))
        return {true, false, 0};
    if (IsUndefined(byte))
        return {false, false, 0};
    return {false, true, byte >= 0xA1 ? 0xFF61u + (byte - 0xA1u) : byte};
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

void Check(const std::string& text, std::size_t room, const LogBytes& bytes, bool clientText)
{
    // The model: each character's own form, then as many whole forms as
    // fit before the NUL; each form tells how many bytes of the text it
    // stands for and whether a reader sees them.
    struct Form {
        std::string written;
        std::size_t length;
        bool seen;
    };
    std::vector<Form> forms;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        const unsigned char next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        if (const std::size_t hidden = HiddenAt(text, at); hidden > 0) {
            std::string written;
            for (std::size_t i = 0; i < hidden; ++i)
                written += Escaped(static_cast<unsigned char>(text[at + i]));
            forms.push_back({written, hidden, false});
        } else if (bytes[byte] == LogByte::Lead && at + 1 < text.size() && next >= 0x40 && next != 0x7F &&
                   HiddenAt(text, at + 1) == 0) {
            forms.push_back({text.substr(at, 2), 2, true});
        } else if (bytes[byte] == LogByte::Shown) {
            forms.push_back({clientText && byte == '\\' ? Escaped(byte) : std::string(1, text[at]), 1, true});
        } else {
            // A lead byte that takes no byte with it is escaped, and still
            // shows as something.
            forms.push_back({Escaped(byte), 1, bytes[byte] == LogByte::Lead});
        }
        at += forms.back().length;
    }
    std::string visible;
    for (std::size_t at = 0, form = 0; form < forms.size(); at += forms[form++].length)
        if (forms[form].seen)
            visible.append(text, at, forms[form].length);
    std::string expected;
    for (const Form& form : forms) {
        if (room == 0 || expected.size() + form.written.size() > room - 1)
            break;
        expected += form.written;
    }

    std::string logged;
    if (clientText) {
        logged = ForLog(text, bytes).text;
    } else {
        std::unique_ptr<char[]> out(new char[room]);
        const std::size_t used = EscapeForLog(text, out.get(), room, bytes);
        if (room == 0) {
            FUZZ_CHECK(used == 0);
            return;
        }
        FUZZ_CHECK(used < room);
        FUZZ_CHECK(out[used] == '\0');
        logged.assign(out.get(), used);
    }
    FUZZ_CHECK(logged == expected);
    FUZZ_CHECK(!ControlReachesLog(logged, bytes));
    // Nothing hidden in UTF-8 reaches the log either.
    for (std::size_t at = 0; at < logged.size(); ++at)
        FUZZ_CHECK(HiddenAt(logged, at) == 0);
    FUZZ_CHECK(VisibleBytes(text, bytes) == visible);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const LogBytes LATIN_ONE = LatinOneBytes();
    static const LogBytes DOUBLE_BYTE = DoubleByteBytes();
    static const bool PRODUCT_TABLES_AGREE = LatinOneLogBytes() == LATIN_ONE &&
                                             CodePageLogBytes(LatinOneConversion) == LATIN_ONE &&
                                             CodePageLogBytes(DoubleByteConversion) == DOUBLE_BYTE;
    FUZZ_CHECK(PRODUCT_TABLES_AGREE);
    FuzzedDataProvider input(data, size);
    // The character the log is asked about, by its number.
    const unsigned character = input.ConsumeIntegralInRange<unsigned>(0, 0x10FFFF);
    FUZZ_CHECK((LogByteForCharacter(character) == LogByte::Control) == Invisible(character));
    const std::size_t room = input.ConsumeIntegralInRange<std::size_t>(0, 300);
    const std::string text = input.ConsumeRemainingBytesAsString();
    Check(text, room, LATIN_ONE, false);
    Check(text, room, DOUBLE_BYTE, false);
    Check(text, sizeof(LoggedText::text), LATIN_ONE, true);
    Check(text, sizeof(LoggedText::text), DOUBLE_BYTE, true);
    return 0;
}
