// What the benchmark and the editor's floor program (editor_floor_main.cpp)
// agree on.
#pragma once

#include <windows.h>

#include <commdlg.h>

// The option that leaves the flush out of the floor's save.
inline constexpr char NO_FLUSH_OPTION[] = "--no-flush";

// The form's properties that hold, after a save, the performance counter's
// value when the floor's file was closed: its low and high 32 bits.
inline constexpr char CLOSED_AT_LOW[] = "EditorFloorClosedAtLow";
inline constexpr char CLOSED_AT_HIGH[] = "EditorFloorClosedAtHigh";

// The open-file dialog's options as the editor sets them (editor/
// open_trigger_win32.cpp): owned by the form, trigger files only, an
// existing file.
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
