#include "save_steps.h"

#include "common_platform.h"
#include "eight_bit_text.h"
#include "missing_character.h"
#include "utf16_units.h"

#include <cstring>
#include <new>

namespace {

constexpr SaveMessage NAME_NOT_IN_CODE_PAGE{"Name field has characters this code page doesn't have!", "Error"};
constexpr SaveMessage DESCRIPTION_NOT_IN_CODE_PAGE{"Description field has characters this code page doesn't have!",
                                                   "Error"};
constexpr SaveMessage TITLE_NOT_IN_CODE_PAGE{"User command title field has characters this code page doesn't have!",
                                             "Error"};
constexpr SaveMessage TEXT_NOT_IN_CODE_PAGE{"Trigger text field has characters this code page doesn't have!", "Error"};

// Copies a one-line field into a zero-filled header field, at most 255 bytes
// and the NUL, cut between two characters; the save checks then judge what
// it holds. False when a character has no spelling in the code page.
bool CopyFieldInto(std::wstring_view text, char (&field)[TRIGGER_FIELD_SIZE])
{
    // The form holds at most 255 units in a one-line field; a character cut
    // after its first unit was not read whole.
    if (text.size() > TRIGGER_FIELD_MAX_TEXT)
        text = text.substr(0, TRIGGER_FIELD_MAX_TEXT);
    if (text.size() == TRIGGER_FIELD_MAX_TEXT && IsHighSurrogate(text.back()))
        text.remove_suffix(1);
    std::size_t length = 0;
    if (!ExactEightBitLength(text, length))
        return false;
    // A character of two bytes (a double-byte code page) can take a text of
    // 255 characters past 255 bytes: whole characters are dropped from the
    // end until it fits.
    while (length > TRIGGER_FIELD_MAX_TEXT) {
        text.remove_suffix(text.size() >= 2 && IsHighSurrogate(text[text.size() - 2]) ? 2 : 1);
        if (!ExactEightBitLength(text, length))
            return false;
    }
    std::memset(field, 0, sizeof field);
    return SpellExactEightBit(text, field, length);
}

// The trigger text in the code page, or false.
bool CopyTriggerText(std::wstring_view typed, std::string& text)
{
    std::size_t length = 0;
    if (!ExactEightBitLength(typed, length))
        return false;
    text.resize(length);
    return SpellExactEightBit(typed, text.data(), length);
}

// A field's refusal for a character the code page lacks, with that
// character and its line, as trigtool names one: in a long pasted text it
// is hard to find otherwise.
const SaveMessage* RefuseMissingCharacter(const SaveMessage& refusal, std::wstring_view typed, SavePlan& plan)
{
    plan.refusalText = refusal.text;
    std::size_t at = FirstCharacterWithoutEightBitSpelling(typed);
    if (at < typed.size()) {
        plan.refusalText += '\n';
        plan.refusalText += MissingCharacterText(MissingCharacterAt(typed, at));
        plan.refusalText += '.';
    }
    return &refusal;
}

const SaveMessage* Plan(const EditorFields& fields, SavePlan& plan)
{
    TriggerHeader& header = plan.header;
    if (!CopyFieldInto(fields.name, header.name))
        return RefuseMissingCharacter(NAME_NOT_IN_CODE_PAGE, fields.name, plan);
    if (const SaveMessage* refused = RefuseTriggerName(TriggerFieldText(header.name)))
        return refused;
    if (!CopyFieldInto(fields.description, header.description))
        return RefuseMissingCharacter(DESCRIPTION_NOT_IN_CODE_PAGE, fields.description, plan);
    if (const SaveMessage* refused = RefuseTriggerDescription(TriggerFieldText(header.description)))
        return refused;
    if (!CopyFieldInto(fields.title, header.userCommandTitle))
        return RefuseMissingCharacter(TITLE_NOT_IN_CODE_PAGE, fields.title, plan);
    if (!CopyTriggerText(fields.text, plan.text))
        return RefuseMissingCharacter(TEXT_NOT_IN_CODE_PAGE, fields.text, plan);
    if (const SaveMessage* empty = RefuseTriggerText(plan.text))
        return empty;
    // The name as given, relative to the current directory, never cut.
    plan.fileName = std::string(TriggerFieldText(header.name)) + ".trig";
    return nullptr;
}

}  // namespace

SavePlan PlanSave(const EditorFields& fields)
{
    SavePlan plan;
    try {
        plan.refused = Plan(fields, plan);
    } catch (const std::bad_alloc&) {
        plan.refused = &SAVE_OUT_OF_MEMORY;
        plan.refusalText.clear();
    }
    return plan;
}

const char* RefusalBoxText(const SavePlan& plan)
{
    if (!plan.refused)
        return "";
    return plan.refusalText.empty() ? plan.refused->text : plan.refusalText.c_str();
}

SaveMessage SavedMessage(const SavePlan& plan, WriteTriggerResult result)
{
    SaveMessage saved = SaveResultMessage(result);
    if (!saved.caption)
        saved.caption = plan.fileName.c_str();
    return saved;
}
