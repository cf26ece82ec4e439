// Save's window calls: the fields read as the user sees them, the plan's
// message or the write's shown in a message box owned by the form.
#include "save_trigger.h"

#include "editor_ids.h"
#include "save_steps.h"

#include <memory>
#include <new>

namespace {

void ShowMessage(HWND form, const SaveMessage& message)
{
    MessageBoxA(form, message.text, message.caption, MB_OK);
}

// A one-line field: at most the 255 units a header field takes.
std::wstring_view ReadField(HWND form, int id, wchar_t (&typed)[TRIGGER_FIELD_SIZE])
{
    return std::wstring_view(typed, static_cast<std::size_t>(GetDlgItemTextW(form, id, typed, TRIGGER_FIELD_SIZE)));
}

// A field's whole text as the user sees it, sized from what the field holds
// so that nothing is cut, also a text longer than the field's limit (setting
// a text is not bound by it). Null when the buffer cannot be had.
std::unique_ptr<wchar_t[]> CopyWideText(HWND field, std::size_t& units)
{
    int held = GetWindowTextLengthW(field);
    std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[static_cast<std::size_t>(held) + 1]);
    if (!text)
        return nullptr;
    int copied = GetWindowTextW(field, text.get(), held + 1);
    units = copied > 0 ? static_cast<std::size_t>(copied) : 0;
    return text;
}

}  // namespace

void SaveTrigger(HWND form)
{
    wchar_t name[TRIGGER_FIELD_SIZE], description[TRIGGER_FIELD_SIZE], title[TRIGGER_FIELD_SIZE];
    std::size_t units = 0;
    std::unique_ptr<wchar_t[]> text = CopyWideText(GetDlgItem(form, IDC_TRIGGER_TEXT), units);
    if (!text) {
        ShowMessage(form, SAVE_OUT_OF_MEMORY);
        return;
    }
    SavePlan plan =
        PlanSave(EditorFields{ReadField(form, IDC_TRIGGER_NAME, name), ReadField(form, IDC_DESCRIPTION, description),
                              ReadField(form, IDC_USER_COMMAND_TITLE, title), std::wstring_view(text.get(), units)});
    if (plan.refused) {
        MessageBoxA(form, RefusalBoxText(plan), plan.refused->caption, MB_OK);
        return;
    }
    ShowMessage(form, SavedMessage(plan, WriteTriggerFile(plan.fileName.c_str(), plan.header, plan.text)));
}
