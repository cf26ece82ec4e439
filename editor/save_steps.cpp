#include "save_steps.h"

#include "common_platform.h"
#include "eight_bit_text.h"
#include "missing_character.h"
#include "utf16_units.h"

#include <new>

namespace {

// The editor's words for a text the code page cannot spell, by SaveField.
constexpr SaveMessage NOT_IN_CODE_PAGE[] = {
    {"Name field has characters this code page doesn't have!", "Error"},
    {"Description field has characters this code page doesn't have!", "Error"},
    {"User command title field has characters this code page doesn't have!", "Error"},
    {"Trigger text field has characters this code page doesn't have!", "Error"},
};

// A one-line field in the code page, at most 255 bytes, cut between two
// characters. False when a character has no spelling there.
bool SpellOneLineField(std::wstring_view text, std::string& spelt)
{
    // The form holds at most 255 units in a one-line field; a character cut
    // after its first unit was not read whole.
    if (text.size() > TRIGGER_FIELD_MAX_TEXT)
        text = text.substr(0, TRIGGER_FIELD_MAX_TEXT);
    if (text.size() == TRIGGER_FIELD_MAX_TEXT && IsHighSurrogate(text.back()))
        text.remove_suffix(1);
    if (!ExactEightBitText(text, spelt))
        return false;
    // A character of two bytes (a double-byte code page) can take a text of
    // 255 characters past 255 bytes: whole characters are dropped from the
    // end until it fits.
    while (spelt.size() > TRIGGER_FIELD_MAX_TEXT) {
        text.remove_suffix(text.size() >= 2 && IsHighSurrogate(text[text.size() - 2]) ? 2 : 1);
        if (!ExactEightBitText(text, spelt))
            return false;
    }
    return true;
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

}  // namespace

// Every field is spelt first; the save's checks then stop at the first
// that fails, in their order.
SavePlan PlanSave(const EditorFields& fields)
{
    SavePlan plan;
    try {
        std::string name, description, title;
        bool nameSpelt = SpellOneLineField(fields.name, name);
        bool descriptionSpelt = SpellOneLineField(fields.description, description);
        bool titleSpelt = SpellOneLineField(fields.title, title);
        bool textSpelt = ExactEightBitText(fields.text, plan.text);
        SaveVerdict verdict = CheckTriggerToSave(
            {{name, nameSpelt}, {description, descriptionSpelt}, {title, titleSpelt}, {plan.text, textSpelt}});
        if (verdict.stopped) {
            const std::wstring_view typed[] = {fields.name, fields.description, fields.title, fields.text};
            auto at = static_cast<std::size_t>(verdict.at);
            plan.refused =
                verdict.refused ? verdict.refused : RefuseMissingCharacter(NOT_IN_CODE_PAGE[at], typed[at], plan);
            return plan;
        }
        plan.header = verdict.header;
        // The name as given, relative to the current directory, never cut.
        plan.fileName = name + ".trig";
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
