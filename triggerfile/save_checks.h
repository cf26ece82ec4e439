// What a save refuses, and the messages it gives, as the editor shows them
// in its message boxes. trigtool's write gives the same refusals in the same
// words.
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

// The message for what WriteTriggerFile answered.
SaveMessage SaveResultMessage(WriteTriggerResult result);
