#include "editor_actions.h"
#include "editor_ids.h"

#include "trigger_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

void ShowMessage(HWND form, const char* text, const char* caption)
{
    MessageBoxA(form, text, caption, MB_OK);
}

// Copies a one-line field into a zero-filled header field (at most 255
// characters and the NUL); true when it holds any text.
bool CopyFieldInto(HWND form, int id, char (&field)[TRIGGER_FIELD_SIZE])
{
    return GetDlgItemTextA(form, id, field, sizeof field) > 0;
}

// The trigger text, sized from what the field holds so that nothing is cut,
// also a text longer than the field's limit (setting a text is not bound by
// it). Null when the buffer cannot be had.
std::unique_ptr<char[]> CopyTriggerText(HWND form, int& length)
{
    HWND field = GetDlgItem(form, IDC_TRIGGER_TEXT);
    int held = GetWindowTextLengthA(field);
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<std::size_t>(held) + 1]);
    if (!text)
        return nullptr;
    length = GetWindowTextA(field, text.get(), held + 1);
    return text;
}

}  // namespace

void SaveTrigger(HWND form)
{
    TriggerHeader header = {};

    if (!CopyFieldInto(form, IDC_TRIGGER_NAME, header.name)) {
        ShowMessage(form, "Name field can't be empty!", "User error");
        return;
    }
    // With a ':' the trigger would go to a hidden stream or to another
    // drive's current folder, where no one would find it.
    if (std::strchr(header.name, ':')) {
        ShowMessage(form, "Name field can't contain ':'!", "User error");
        return;
    }
    if (!CopyFieldInto(form, IDC_DESCRIPTION, header.description)) {
        ShowMessage(form, "Description field can't be empty!", "User error");
        return;
    }
    CopyFieldInto(form, IDC_USER_COMMAND_TITLE, header.userCommandTitle);  // empty: no menu entry

    int textLength = 0;
    std::unique_ptr<char[]> text = CopyTriggerText(form, textLength);
    if (!text) {
        ShowMessage(form, "Out of memory!", "Error");
        return;
    }
    if (textLength <= 0) {
        ShowMessage(form, "Trigger text field can't be empty!", "User error");
        return;
    }

    // The name as given, relative to the current directory.
    char fileName[TRIGGER_FIELD_SIZE + sizeof ".trig"];
    // The buffer holds the longest name the field can hold and ".trig": the
    // name is never cut, so the count snprintf returns says nothing new.
    static_cast<void>(std::snprintf(fileName, sizeof fileName, "%s.trig", header.name));

    switch (WriteTriggerFile(fileName, header, std::string_view(text.get(), static_cast<std::size_t>(textLength)))) {
    case WriteTriggerResult::CouldNotCreate:
        ShowMessage(form, "Could not create file!", "Error");
        return;
    case WriteTriggerResult::WriteFailed:
        ShowMessage(form, "Error while writing file!", "Error");
        return;
    case WriteTriggerResult::Success:
        ShowMessage(form, "Saved successfully.", fileName);
        return;
    }
}
