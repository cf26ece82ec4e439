// The folder check's warnings and notes about a trigger that loads, for any
// head, text and way of reaching the file, against rules written out here:
// which kinds are told and in which order, UTF-8 told by a check of the
// standard's table of well-formed byte sequences (not the product's
// decoder), each text one line, and only the two 8-bit kinds notes.
#include "fuzz_check.h"
#include "trigger_file.h"
#include "trigger_warnings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Kind = TriggerWarning;

// The byte ranges of each well-formed UTF-8 sequence, by its first byte.
bool WellFormedUtf8(std::string_view text, bool& multiByte)
{
    multiByte = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        struct Range {
            unsigned char low, high;
        };
        std::vector<Range> rest;
        if (lead <= 0x7F)
            rest = {};
        else if (lead >= 0xC2 && lead <= 0xDF)
            rest = {{0x80, 0xBF}};
        else if (lead == 0xE0)
            rest = {{0xA0, 0xBF}, {0x80, 0xBF}};
        else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
            rest = {{0x80, 0xBF}, {0x80, 0xBF}};
        else if (lead == 0xED)
            rest = {{0x80, 0x9F}, {0x80, 0xBF}};
        else if (lead == 0xF0)
            rest = {{0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}};
        else if (lead >= 0xF1 && lead <= 0xF3)
            rest = {{0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}};
        else if (lead == 0xF4)
            rest = {{0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}};
        else
            return false;
        if (text.size() - at - 1 < rest.size())
            return false;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const auto next = static_cast<unsigned char>(text[at + 1 + i]);
            if (next < rest[i].low || next > rest[i].high)
                return false;
        }
        multiByte = multiByte || !rest.empty();
        at += 1 + rest.size();
    }
    return true;
}

bool LooksUtf8(std::string_view text)
{
    bool multiByte = false;
    return WellFormedUtf8(text, multiByte) && multiByte;
}

bool HasByte(std::string_view text, bool (*is)(unsigned char))
{
    for (char c : text)
        if (is(static_cast<unsigned char>(c)))
            return true;
    return false;
}

bool EightBit(unsigned char byte)
{
    return byte >= 0x80;
}

bool BlankOrControl(unsigned char byte)
{
    return byte <= 0x20 || byte == 0x7F;
}

bool ControlOrPipe(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F || byte == '|';
}

// A field's text: up to its first NUL, at most 255 bytes.
std::string_view Field(const char (&field)[TRIGGER_FIELD_SIZE])
{
    return std::string_view(field, strnlen(field, 255));
}

bool Unended(const char (&field)[TRIGGER_FIELD_SIZE])
{
    return std::memchr(field, '\0', TRIGGER_FIELD_SIZE) == nullptr;
}

std::vector<Kind> Expected(TriggerEntryNaming naming, const TriggerHeader& header, std::string_view text)
{
    std::vector<Kind> kinds;
    if (naming == TriggerEntryNaming::ShortNameUnspelt || naming == TriggerEntryNaming::ShortNameTooLong)
        kinds.push_back(Kind::OpenedByShortName);
    const std::string_view word = Field(header.name);
    if (word.empty())
        kinds.push_back(Kind::EmptyWord);
    else if (HasByte(word, BlankOrControl))
        kinds.push_back(Kind::BlankInWord);
    if (word.starts_with('!'))
        kinds.push_back(Kind::BangInWord);
    if (word.find_first_of("|$") != std::string_view::npos)
        kinds.push_back(Kind::ReservedInWord);
    if (LooksUtf8(word))
        kinds.push_back(Kind::Utf8InWord);
    else if (HasByte(word, EightBit))
        kinds.push_back(Kind::EightBitInWord);
    for (const auto* field : {&header.name, &header.description, &header.userCommandTitle})
        if (Unended(*field))
            kinds.push_back(Kind::FieldWithoutEnd);
    const std::string_view description = Field(header.description);
    if (description.empty())
        kinds.push_back(Kind::EmptyDescription);
    if (HasByte(description, ControlOrPipe))
        kinds.push_back(Kind::BrokenDescription);
    if (LooksUtf8(description))
        kinds.push_back(Kind::Utf8InDescription);
    if (LooksUtf8(Field(header.userCommandTitle)))
        kinds.push_back(Kind::Utf8InTitle);
    if (text.empty())
        kinds.push_back(Kind::EmptyText);
    if (text.find('|') != std::string_view::npos)
        kinds.push_back(Kind::PipeInText);
    if (LooksUtf8(text))
        kinds.push_back(Kind::Utf8InText);
    else if (HasByte(text, EightBit))
        kinds.push_back(Kind::EightBitInText);
    return kinds;
}

// Western European code page's spelling of the Latin-1 letters; none of
// any other character.
std::string SpellLatinOne(char32_t character)
{
    if (character < 0xA0 || character > 0xFF)
        return {};
    return std::string(1, static_cast<char>(character));
}

void CheckOneLine(const std::string& text)
{
    FUZZ_CHECK(!text.empty());
    FUZZ_CHECK(!HasByte(text, [](unsigned char byte) { return byte < 0x20 || byte == 0x7F; }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    EntryNaming naming;
    naming.naming = input.PickValueInArray({TriggerEntryNaming::OwnName, TriggerEntryNaming::ShortNameUnspelt,
                                            TriggerEntryNaming::ShortNameTooLong, TriggerEntryNaming::OwnNameTooLong,
                                            TriggerEntryNaming::Unreachable});
    naming.fullPathLength = input.ConsumeIntegralInRange<std::size_t>(0, 1000);
    // The short name and a file's name come shown already: one line.
    std::string shortName = input.ConsumeRandomLengthString(16);
    for (char& c : shortName)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '_';
    naming.shortName = shortName;
    // Each field's bytes as the file holds them: a text, then a NUL or not,
    // then whatever the rest of the 256 bytes hold.
    TriggerHeader header;
    std::memset(&header, 0, sizeof header);
    for (auto* field : {&header.name, &header.description, &header.userCommandTitle}) {
        const std::string bytes = input.ConsumeRandomLengthString(TRIGGER_FIELD_SIZE);
        std::memcpy(*field, bytes.data(), bytes.size());
        if (bytes.size() < TRIGGER_FIELD_SIZE && input.ConsumeBool())
            std::memset(*field + bytes.size(), 'x', TRIGGER_FIELD_SIZE - bytes.size());
    }
    // Chosen before the text takes the rest of the input.
    const HubCodePage codePage{1252, input.ConsumeBool() ? SpellLatinOne : nullptr};
    const std::string text = input.ConsumeRemainingBytesAsString();

    const std::vector<TriggerWarningNote> notes = TriggerWarnings(naming, header, text, codePage);
    std::vector<Kind> kinds;
    for (const TriggerWarningNote& note : notes) {
        kinds.push_back(note.kind);
        CheckOneLine(note.text);
        FUZZ_CHECK(IsWarning(note.kind) == (note.kind != Kind::EightBitInWord && note.kind != Kind::EightBitInText));
    }
    FUZZ_CHECK(kinds == Expected(naming.naming, header, text));

    const TriggerWarningNote duplicate = DuplicateWordNote(Field(header.name), shortName);
    FUZZ_CHECK(duplicate.kind == Kind::DuplicateWord && IsWarning(duplicate.kind));
    CheckOneLine(duplicate.text);
    return 0;
}
