// A trigger written, then read back: any four texts set into a head as the
// editor and trigtool set them, the file laid out as the writer writes it
// (the 768-byte head, then the text up to its first NUL), read through the
// reader over memory. Each field must read back as its text cut at its
// first NUL and at 255 bytes, with the rest of its 256 bytes zero; the text
// as its bytes before the first NUL; and the folder check must never say of
// such a file that a field fills its 256 bytes.
#include "fuzz_check.h"
#include "memory_file.h"
#include "trigger_file.h"
#include "trigger_warnings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// What a field holds of text: up to its first NUL, at most 255 bytes.
std::string FieldModel(const std::string& text)
{
    return text.substr(0, std::min<std::size_t>(text.find('\0'), 255));
}

void CheckField(const char (&field)[TRIGGER_FIELD_SIZE], const std::string& text)
{
    const std::string expected = FieldModel(text);
    FUZZ_CHECK(TriggerFieldText(field) == expected);
    FUZZ_CHECK(std::memcmp(field, expected.data(), expected.size()) == 0);
    for (std::size_t at = expected.size(); at < TRIGGER_FIELD_SIZE; ++at)
        FUZZ_CHECK(field[at] == '\0');
}

std::string NoCodePageSpelling(char32_t)
{
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Up to 300 bytes, so that a field's cut at 255 is reached.
    const std::string name = input.ConsumeRandomLengthString(300);
    const std::string description = input.ConsumeRandomLengthString(300);
    const std::string title = input.ConsumeRandomLengthString(300);
    const std::string text = input.ConsumeRemainingBytesAsString();

    TriggerHeader written;
    std::memset(&written, 0x5A, sizeof written);  // what was there before is never kept
    SetTriggerFieldText(written.name, name);
    SetTriggerFieldText(written.description, description);
    SetTriggerFieldText(written.userCommandTitle, title);
    std::string bytes(reinterpret_cast<const char*>(&written), sizeof written);
    bytes.append(text, 0, text.find('\0'));

    MemoryFile file{bytes};
    TriggerFile read;
    FUZZ_CHECK(ReadTrigger(MemoryFileSource(file), read));
    CheckField(read.header.name, name);
    CheckField(read.header.description, description);
    CheckField(read.header.userCommandTitle, title);
    FUZZ_CHECK(read.body == text.substr(0, text.find('\0')));

    const HubCodePage codePage{1252, NoCodePageSpelling};
    for (const TriggerWarningNote& note : TriggerWarnings(EntryNaming{}, read.header, read.body, codePage))
        FUZZ_CHECK(note.kind != TriggerWarning::FieldWithoutEnd);
    return 0;
}
