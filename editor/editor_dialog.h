// The editor's form: its dialog procedure.
#pragma once

#include <windows.h>

INT_PTR CALLBACK EditorDialogProc(HWND form, UINT message, WPARAM wParam, LPARAM lParam);
