/*
 * Decides whether a trigger may be saved, and supplies the wording for a refusal or for the
 * outcome of a write. CheckTriggerToSave takes the fields in order and stops at the first failure,
 * so a verdict carries either one stopped field or a filled header. The trigger text is checked
 * here but is no part of that header.
 */
#include "save_checks.h"

namespace {

// Refusals are returned as pointers to these constants, which stay valid because they last as long
// as the program.
constexpr SaveMessage EMPTY_NAME{"Name field can't be empty!", "User error"};
constexpr SaveMessage COLON_IN_NAME{"Name field can't contain ':'!", "User error"};
constexpr SaveMessage EMPTY_DESCRIPTION{"Description field can't be empty!", "User error"};
constexpr SaveMessage EMPTY_TEXT{"Trigger text field can't be empty!", "User error"};

SaveVerdict StoppedAt(SaveField at, const SaveMessage* refused)
{
    // The header stays zero-filled here, so it means something only while stopped is false.
    SaveVerdict verdict;
    verdict.stopped = true;
    verdict.at = at;
    verdict.refused = refused;
    return verdict;
}

}  // namespace

const SaveMessage* RefuseTriggerName(std::string_view name)
{
    if (name.empty())
        return &EMPTY_NAME;
    // With a ':' the trigger would go to a hidden stream or to another
    // drive's current folder, where no one would find it.
    if (name.find(':') != std::string_view::npos)
        return &COLON_IN_NAME;
    return nullptr;
}

const SaveMessage* RefuseTriggerDescription(std::string_view description)
{
    return description.empty() ? &EMPTY_DESCRIPTION : nullptr;
}

const SaveMessage* RefuseTriggerText(std::string_view text)
{
    return text.empty() ? &EMPTY_TEXT : nullptr;
}

SaveVerdict CheckTriggerToSave(const TriggerToSave& trigger)
{
    // Spelling comes before content: an unspelt name stops with a null refusal even if its text is
    // empty, which would otherwise give EMPTY_NAME.
    if (!trigger.name.spelt)
        return StoppedAt(SaveField::Name, nullptr);
    if (const SaveMessage* refused = RefuseTriggerName(trigger.name.text))
        return StoppedAt(SaveField::Name, refused);
    if (!trigger.description.spelt)
        return StoppedAt(SaveField::Description, nullptr);
    if (const SaveMessage* refused = RefuseTriggerDescription(trigger.description.text))
        return StoppedAt(SaveField::Description, refused);
    if (!trigger.title.spelt)
        return StoppedAt(SaveField::Title, nullptr);
    if (!trigger.text.spelt)
        return StoppedAt(SaveField::Text, nullptr);
    if (const SaveMessage* refused = RefuseTriggerText(trigger.text.text))
        return StoppedAt(SaveField::Text, refused);
    SaveVerdict verdict;
    // Each field keeps at most 255 bytes: a 300-byte description passes the checks and is stored
    // as its first 255.
    SetTriggerFieldText(verdict.header.name, trigger.name.text);
    SetTriggerFieldText(verdict.header.description, trigger.description.text);
    SetTriggerFieldText(verdict.header.userCommandTitle, trigger.title.text);
    return verdict;
}

SaveMessage SaveResultMessage(WriteTriggerResult result)
{
    switch (result) {
    case WriteTriggerResult::Success:
        break;
    case WriteTriggerResult::CouldNotCreate:
        return {"Could not create file!", "Error"};
    case WriteTriggerResult::WriteFailed:
        return {"Error while writing file!", "Error"};
    }
    return {"Saved successfully.", nullptr};
}
