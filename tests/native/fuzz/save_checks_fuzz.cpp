// What a save refuses, for any four texts and any of them the caller could
// not spell, against the order and the rules written out here: the name,
// then the description, the title and the text, each first asked whether
// the caller spelt it and then checked; the first fault stops the save and
// says which field and which message (none for a text not spelt: the
// caller says why). The name is refused empty or holding ":", the
// description and the text empty, the title never. A trigger let through
// keeps its name, description and title in its head, each cut at its first
// NUL and at the field's length. Also the message shown for each answer of
// the writer.
//
// An input, for writing one by hand: from its end, one byte of the texts
// not spelt (1 name, 2 description, 4 title, 8 text) and one choosing the
// writer's answer (0 saved, 1 could not create, 2 write failed); from its
// start the name, the description and the title, each ended by "\" and any
// other byte ("\\" is one "\"), then the text, the rest.
#include "fuzz_check.h"
#include "save_checks.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

struct Message {
    const char* text;
    const char* caption;
};

constexpr Message EMPTY_NAME{"Name field can't be empty!", "User error"};
constexpr Message COLON_IN_NAME{"Name field can't contain ':'!", "User error"};
constexpr Message EMPTY_DESCRIPTION{"Description field can't be empty!", "User error"};
constexpr Message EMPTY_TEXT{"Trigger text field can't be empty!", "User error"};

// The rule of each field: its refusal, or null.
const Message* NameFault(const std::string& name)
{
    if (name.empty())
        return &EMPTY_NAME;
    return name.find(':') != std::string::npos ? &COLON_IN_NAME : nullptr;
}

const Message* DescriptionFault(const std::string& description)
{
    return description.empty() ? &EMPTY_DESCRIPTION : nullptr;
}

const Message* TitleFault(const std::string&)
{
    return nullptr;
}

const Message* TextFault(const std::string& text)
{
    return text.empty() ? &EMPTY_TEXT : nullptr;
}

struct Field {
    SaveField field;
    const Message* (*fault)(const std::string&);
    std::string text;
    bool spelt;
};

// The save's order: a field is first asked whether it was spelt, then
// checked, before the next field is looked at.
struct Expected {
    bool stopped = false;
    SaveField at = SaveField::Name;
    const Message* refused = nullptr;
};

Expected FirstFault(const std::array<Field, 4>& fields)
{
    for (const Field& field : fields) {
        if (!field.spelt)
            return {true, field.field, nullptr};
        if (const Message* refused = field.fault(field.text))
            return {true, field.field, refused};
    }
    return {};
}

bool Says(const SaveMessage* message, const Message* expected)
{
    if (!message || !expected)
        return message == nullptr && expected == nullptr;
    return std::strcmp(message->text, expected->text) == 0 && message->caption &&
           std::strcmp(message->caption, expected->caption) == 0;
}

// A field of the head as a save fills it: the text up to its first NUL,
// at most TRIGGER_FIELD_MAX_TEXT bytes, then zeros to the end.
bool HoldsField(const char (&field)[TRIGGER_FIELD_SIZE], const std::string& text)
{
    char expected[TRIGGER_FIELD_SIZE] = {};
    const std::size_t length = std::min({text.find('\0'), text.size(), TRIGGER_FIELD_MAX_TEXT});
    std::memcpy(expected, text.data(), length);
    return std::memcmp(field, expected, sizeof expected) == 0;
}

void CheckTrigger(const std::array<Field, 4>& fields)
{
    const auto& [name, description, title, text] = fields;
    const SaveVerdict verdict = CheckTriggerToSave({{name.text, name.spelt},
                                                    {description.text, description.spelt},
                                                    {title.text, title.spelt},
                                                    {text.text, text.spelt}});
    const Expected expected = FirstFault(fields);
    FUZZ_CHECK(verdict.stopped == expected.stopped);
    if (expected.stopped) {
        FUZZ_CHECK(verdict.at == expected.at);
        FUZZ_CHECK(Says(verdict.refused, expected.refused));
        return;
    }
    FUZZ_CHECK(HoldsField(verdict.header.name, name.text));
    FUZZ_CHECK(HoldsField(verdict.header.description, description.text));
    FUZZ_CHECK(HoldsField(verdict.header.userCommandTitle, title.text));
}

// Each field's own check, as the save's checks are also offered one by one.
void CheckEachRule(const std::array<Field, 4>& fields)
{
    FUZZ_CHECK(Says(RefuseTriggerName(fields[0].text), NameFault(fields[0].text)));
    FUZZ_CHECK(Says(RefuseTriggerDescription(fields[1].text), DescriptionFault(fields[1].text)));
    FUZZ_CHECK(Says(RefuseTriggerText(fields[3].text), TextFault(fields[3].text)));
}

void CheckResult(WriteTriggerResult result)
{
    const SaveMessage message = SaveResultMessage(result);
    switch (result) {
    case WriteTriggerResult::Success:
        FUZZ_CHECK(std::strcmp(message.text, "Saved successfully.") == 0 && message.caption == nullptr);
        break;
    case WriteTriggerResult::CouldNotCreate:
        FUZZ_CHECK(std::strcmp(message.text, "Could not create file!") == 0 && message.caption &&
                   std::strcmp(message.caption, "Error") == 0);
        break;
    case WriteTriggerResult::WriteFailed:
        FUZZ_CHECK(std::strcmp(message.text, "Error while writing file!") == 0 && message.caption &&
                   std::strcmp(message.caption, "Error") == 0);
        break;
    }
}

// Longer than a field holds, so that a cut at the field's length is tried.
constexpr std::size_t FIELD_MOST = 2 * TRIGGER_FIELD_SIZE;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const uint8_t notSpelt = input.ConsumeIntegral<uint8_t>();
    CheckResult(input.PickValueInArray(
        {WriteTriggerResult::Success, WriteTriggerResult::CouldNotCreate, WriteTriggerResult::WriteFailed}));
    std::array<Field, 4> fields{{
        {SaveField::Name, NameFault, input.ConsumeRandomLengthString(FIELD_MOST), (notSpelt & 1) == 0},
        {SaveField::Description, DescriptionFault, input.ConsumeRandomLengthString(FIELD_MOST), (notSpelt & 2) == 0},
        {SaveField::Title, TitleFault, input.ConsumeRandomLengthString(FIELD_MOST), (notSpelt & 4) == 0},
        {SaveField::Text, TextFault, input.ConsumeRemainingBytesAsString(), (notSpelt & 8) == 0},
    }};
    CheckEachRule(fields);
    CheckTrigger(fields);
    return 0;
}
