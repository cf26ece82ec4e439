/*
 * Builds the head of a trigger file from form texts in one place, for bytes compared in memory and
 * for files written to disk alike, and words the failure when Save answers unexpectedly.
 */
#include "editor_test_support.h"

#include "trigger_file.h"

namespace {

TriggerHeader HeaderOf(const FormTexts& trigger)
{
    TriggerHeader header;
    SetTriggerFieldText(header.name, trigger.name);
    SetTriggerFieldText(header.description, trigger.description);
    SetTriggerFieldText(header.userCommandTitle, trigger.title);
    return header;
}

}  // namespace

std::string TriggerBytes(const FormTexts& trigger)
{
    TriggerHeader header = HeaderOf(trigger);
    // The header's memory is the file's head as it stands, and the text follows with no length or
    // terminator: a 4-character text after the 768-byte head gives 772 bytes.
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + trigger.text;
}

bool WriteTrigger(const std::string& path, const FormTexts& trigger)
{
    return WriteTriggerFile(path.c_str(), HeaderOf(trigger), trigger.text) == WriteTriggerResult::Success;
}

::testing::AssertionResult SavedByTheRestatedRules(const std::vector<MessageBoxContent>& answer,
                                                   const std::string& fileName, const char* rules)
{
    // Compares the whole list, so a second box after the success message fails too.
    if (answer == std::vector{EditorMessage("Saved successfully.", fileName)})
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the trigger follows the save's rules as this test restates them (" << rules << "), yet Save answered";
    if (answer.empty())
        failure << " nothing";
    for (const MessageBoxContent& box : answer)
        failure << " " << box;
    return failure << ": a save rule changed; restate it here too";
}
