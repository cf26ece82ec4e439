#include "editor_actions.h"
#include "editor_ids.h"
#include "save_checks.h"

#include "trigger_file.h"

#include <cstdio>
#include <memory>
#include <new>

namespace {

void ShowMessage(HWND form, const char* text, const char* caption)
{
    MessageBoxA(form, text, caption, MB_OK);
}

// Copies a one-line field into a zero-filled header field (at most 255
// characters and the NUL); the save checks then judge what it holds.
void CopyFieldInto(HWND form, int id, char (&field)[TRIGGER_FIELD_SIZE])
{
    GetDlgItemTextA(form, id, field, sizeof field);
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

    CopyFieldInto(form, IDC_TRIGGER_NAME, header.name);
    if (const SaveMessage* refused = RefuseTriggerName(TriggerFieldText(header.name))) {
        ShowMessage(form, refused->text, refused->caption);
        return;
    }
    CopyFieldInto(form, IDC_DESCRIPTION, header.description);
    if (const SaveMessage* refused = RefuseTriggerDescription(TriggerFieldText(header.description))) {
        ShowMessage(form, refused->text, refused->caption);
        return;
    }
    CopyFieldInto(form, IDC_USER_COMMAND_TITLE, header.userCommandTitle);  // empty: no menu entry

    int textLength = 0;
    std::unique_ptr<char[]> text = CopyTriggerText(form, textLength);
    if (!text) {
        ShowMessage(form, SAVE_OUT_OF_MEMORY.text, SAVE_OUT_OF_MEMORY.caption);
        return;
    }
    std::string_view textView(text.get(), static_cast<std::size_t>(textLength > 0 ? textLength : 0));
    if (const SaveMessage* refused = RefuseTriggerText(textView)) {
        ShowMessage(form, refused->text, refused->caption);
        return;
    }

    // The name as given, relative to the current directory.
    char fileName[TRIGGER_FIELD_SIZE + sizeof ".trig"];
    // The buffer holds the longest name the field can hold and ".trig": the
    // name is never cut, so the count snprintf returns says nothing new.
    static_cast<void>(std::snprintf(fileName, sizeof fileName, "%s.trig", header.name));

    SaveMessage saved = SaveResultMessage(WriteTriggerFile(fileName, header, textView));
    ShowMessage(form, saved.text, saved.caption ? saved.caption : fileName);
}
