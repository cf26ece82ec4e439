// "Load", behind the form's button: runs to completion inside the click.
#pragma once

#include <windows.h>

#include <commdlg.h>

// Lets the user pick a trigger file and puts its four texts into the
// fields; a file that cannot be read changes nothing and shows nothing.
void OpenTrigger(HWND form);

// The open-file dialog's options: owned by the form, trigger files only, an
// existing file (also the benchmark's floor, which opens as the editor does).
inline OPENFILENAMEA EditorOpenDialogOptions(HWND form, char* path, DWORD pathSize)
{
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = form;
    dialog.lpstrFilter = "Trigger Files\0*.trig\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = pathSize;
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    return dialog;
}
