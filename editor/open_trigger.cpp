#include "editor_actions.h"
#include "editor_ids.h"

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
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = form;
    dialog.lpstrFilter = "Trigger Files\0*.trig\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = FILE_NAME_BUFFER;
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameA(&dialog))
        return false;
    folderLength = dialog.nFileOffset;
    return true;
}

// Save writes into the folder of the file last chosen. The dialog, not asked
// to restore the current directory, moves it there when the user browses
// into that folder, but not always when a full path is typed (Wine): so the
// move is made here, for every way of choosing.
void MoveIntoFolderOf(const char* path, WORD folderLength)
{
    if (folderLength == 0 || folderLength >= FILE_NAME_BUFFER)
        return;
    char folder[FILE_NAME_BUFFER];
    std::memcpy(folder, path, folderLength);
    folder[folderLength] = '\0';
    SetCurrentDirectoryA(folder);
}

// A header field's text, which may fill all 256 bytes, as a NUL-ended string.
void SetFieldFromHeader(HWND form, int id, const char (&field)[TRIGGER_FIELD_SIZE])
{
    char text[TRIGGER_FIELD_SIZE];
    std::string_view held = TriggerFieldText(field);
    std::memcpy(text, held.data(), held.size());
    text[held.size()] = '\0';
    SetDlgItemTextA(form, id, text);
}

}  // namespace

void OpenTrigger(HWND form)
{
    char path[FILE_NAME_BUFFER];
    WORD folderLength = 0;
    if (!AskForTriggerFile(form, path, folderLength))
        return;
    MoveIntoFolderOf(path, folderLength);

    TriggerFile trigger;
    if (!ReadTriggerFile(path, trigger))
        return;

    SetFieldFromHeader(form, IDC_TRIGGER_NAME, trigger.header.name);
    SetFieldFromHeader(form, IDC_DESCRIPTION, trigger.header.description);
    SetFieldFromHeader(form, IDC_USER_COMMAND_TITLE, trigger.header.userCommandTitle);
    SetDlgItemTextA(form, IDC_TRIGGER_TEXT, trigger.body.c_str());
}
