// What a save refuses, in the order it checks, and the messages it gives,
// as the editor shows them in its message boxes. The editor's Save and
// trigtool's write both take a trigger through CheckTriggerToSave.
#pragma once

#include "trigger_file.h"

#include <string_view>

struct SaveMessage {
    const char* text;
    const char* caption;  // null for a success: the caption is the file name
};

inline constexpr SaveMessage SAVE_OUT_OF_MEMORY{"Out of memory!", "Error"};

// Each gives the refusal of that field's text, or null when it is accepted.
const SaveMessage* RefuseTriggerName(std::string_view name);
const SaveMessage* RefuseTriggerDescription(std::string_view description);
const SaveMessage* RefuseTriggerText(std::string_view text);

// A trigger's four texts, in the order a save takes them.
enum class SaveField { Name, Description, Title, Text };

// One text as the caller has it in the 8-bit code page; spelt is false when
// the caller could not spell it there (it says why in its own words).
struct TextToSave {
    std::string_view text;
    bool spelt = true;
};

struct TriggerToSave {
    TextToSave name;
    TextToSave description;
    TextToSave title;  // empty: no menu entry
    TextToSave text;
};

// What the checks make of a trigger: stopped at the first text, in the
// order above, that was not spelt (refused null: the caller says why) or
// that a check refuses (refused: its message); else the head to write.
struct SaveVerdict {
    bool stopped = false;
    SaveField at = SaveField::Name;
    const SaveMessage* refused = nullptr;
    TriggerHeader header = {};
};

// The save's checks, each in its turn: the name (not empty, no ':'), the
// description (not empty), the title (any), the text (not empty).
SaveVerdict CheckTriggerToSave(const TriggerToSave& trigger);

// The message for what WriteTriggerFile answered.
SaveMessage SaveResultMessage(WriteTriggerResult result);
