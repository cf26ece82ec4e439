// What a save refuses, for any texts of the three fields it checks, against
// the rules written out here: the name empty or holding ":", an empty
// description, an empty text, each with its message in the editor's words;
// and the message shown for each answer of the writer.
#include "fuzz_check.h"
#include "save_checks.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

namespace {

bool Says(const SaveMessage* message, const char* text, const char* caption)
{
    return message && std::strcmp(message->text, text) == 0 && message->caption &&
           std::strcmp(message->caption, caption) == 0;
}

void CheckName(const std::string& name)
{
    const SaveMessage* refused = RefuseTriggerName(name);
    if (name.empty())
        FUZZ_CHECK(Says(refused, "Name field can't be empty!", "User error"));
    else if (name.find(':') != std::string::npos)
        FUZZ_CHECK(Says(refused, "Name field can't contain ':'!", "User error"));
    else
        FUZZ_CHECK(refused == nullptr);
}

// A field refused exactly when it is empty, with its message.
void CheckRefusedOnlyEmpty(const SaveMessage* (*refuse)(std::string_view), const std::string& text, const char* message)
{
    const SaveMessage* refused = refuse(text);
    if (text.empty())
        FUZZ_CHECK(Says(refused, message, "User error"));
    else
        FUZZ_CHECK(refused == nullptr);
}

void CheckResult(WriteTriggerResult result)
{
    const SaveMessage message = SaveResultMessage(result);
    switch (result) {
    case WriteTriggerResult::Success:
        FUZZ_CHECK(std::strcmp(message.text, "Saved successfully.") == 0 && message.caption == nullptr);
        break;
    case WriteTriggerResult::CouldNotCreate:
        FUZZ_CHECK(Says(&message, "Could not create file!", "Error"));
        break;
    case WriteTriggerResult::WriteFailed:
        FUZZ_CHECK(Says(&message, "Error while writing file!", "Error"));
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    CheckResult(input.PickValueInArray(
        {WriteTriggerResult::Success, WriteTriggerResult::CouldNotCreate, WriteTriggerResult::WriteFailed}));
    CheckName(input.ConsumeRandomLengthString(300));
    CheckRefusedOnlyEmpty(RefuseTriggerDescription, input.ConsumeRandomLengthString(300),
                          "Description field can't be empty!");
    CheckRefusedOnlyEmpty(RefuseTriggerText, input.ConsumeRemainingBytesAsString(),
                          "Trigger text field can't be empty!");
    return 0;
}
