#include "open_trigger.h"

#include "editor_ids.h"
#include "open_steps.h"

#include "trigger_file.h"

#include <commdlg.h>

#include <cstring>

namespace {

constexpr DWORD FILE_NAME_BUFFER = 4096;

// The platform's open-file dialog; on success path holds the chosen file and
// folderLength the length of its folder part (with the last separator).
bool AskForTriggerFile(HWND form, char (&path)[FILE_NAME_BUFFER], WORD& folderLength)
{
    path[0] = '\0';
    OPENFILENAMEA dialog = EditorOpenDialogOptions(form, path, FILE_NAME_BUFFER);
    if (!GetOpenFileNameA(&dialog))
        return false;
    folderLength = dialog.nFileOffset;
    return true;
}

}  // namespace

void OpenTrigger(HWND form)
{
    char path[FILE_NAME_BUFFER];
    WORD folderLength = 0;
    if (!AskForTriggerFile(form, path, folderLength))
        return;
    if (std::size_t length = FolderOfChosenFile(path, folderLength)) {
        char folder[FILE_NAME_BUFFER];
        std::memcpy(folder, path, length);
        folder[length] = '\0';
        SetCurrentDirectoryA(folder);
    }

    TriggerFile trigger;
    if (!ReadTriggerFile(path, trigger))
        return;

    LoadedFields fields = FieldsOfTrigger(trigger);
    SetDlgItemTextA(form, IDC_TRIGGER_NAME, fields.name);
    SetDlgItemTextA(form, IDC_DESCRIPTION, fields.description);
    SetDlgItemTextA(form, IDC_USER_COMMAND_TITLE, fields.title);
    SetDlgItemTextA(form, IDC_TRIGGER_TEXT, trigger.body.c_str());
}
