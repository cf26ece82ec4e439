#include "editor_dialog.h"

#include "editor_ids.h"
#include "open_trigger.h"
#include "save_trigger.h"

#include "trigger_file.h"

namespace {

// The three one-line fields hold what fits a header field: 255 characters.
// The text field takes as much as the edit field can (limit 0): a trigger's
// text is bounded only by its file, and the platform's default (30,000
// characters under Wine, 32,767 on Windows) would cut a paste without a
// word and leave a longer loaded text closed to typing.
// Returning TRUE leaves the focus to the dialog manager (field 1001).
INT_PTR OnInitDialog(HWND form)
{
    for (int id : {IDC_TRIGGER_NAME, IDC_DESCRIPTION, IDC_USER_COMMAND_TITLE})
        SendDlgItemMessageW(form, id, EM_LIMITTEXT, TRIGGER_FIELD_MAX_TEXT, 0);
    SendDlgItemMessageW(form, IDC_TRIGGER_TEXT, EM_SETLIMITTEXT, 0, 0);
    return TRUE;
}

// Any request to close ends the form at once: nothing is asked, nothing saved.
INT_PTR OnClose(HWND form)
{
    EndDialog(form, 0);
    return TRUE;
}

// Only the buttons' click notifications match (the value is compared whole);
// IDOK and IDCANCEL from Enter and Escape stay unhandled, so the form stays.
INT_PTR OnCommand(HWND form, WPARAM command)
{
    switch (command) {
    case IDC_LOAD:
        OpenTrigger(form);
        return TRUE;
    case IDC_SAVE:
        SaveTrigger(form);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

INT_PTR CALLBACK EditorDialogProc(HWND form, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(form);
    case WM_CLOSE:
        return OnClose(form);
    case WM_COMMAND:
        return OnCommand(form, wParam);
    }
    return FALSE;
}
