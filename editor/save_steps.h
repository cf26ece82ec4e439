// What Save makes of the form's four fields: the trigger to write and the
// name of its file, or the message that refuses it. The fields come as the
// user sees them (UTF-16); the window calls are save_trigger_win32.cpp's. Needs
// no Windows.
#pragma once

#include "save_checks.h"
#include "trigger_file.h"

#include <string>
#include <string_view>

struct EditorFields {
    std::wstring_view name;
    std::wstring_view description;
    std::wstring_view title;  // empty: no menu entry
    std::wstring_view text;
};

struct SavePlan {
    const SaveMessage* refused = nullptr;  // null: write header and text to fileName
    // For a character the code page lacks: refused's text, then which
    // character and where, in trigtool's words. Empty for other refusals.
    std::string refusalText;
    TriggerHeader header = {};
    std::string text;      // in the 8-bit code page
    std::string fileName;  // "<name>.trig", relative to the current directory
};

// The fields spelt in the 8-bit code page only where every character has
// its own spelling (a look-alike or a "?" saved in place of what was typed
// is refused instead), then taken through the save's checks.
SavePlan PlanSave(const EditorFields& fields);

// The message box's text for a refused save.
const char* RefusalBoxText(const SavePlan& plan);

// The message box after the write: its text, and its caption (the file's
// name for a success).
SaveMessage SavedMessage(const SavePlan& plan, WriteTriggerResult result);
