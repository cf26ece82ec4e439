// The floor of the editor's Save and Load: the editor's own form (the same
// template, manifest and wide dialog) in a program of its own, run and driven
// from the benchmark exactly as Sornak.exe is, whose buttons do the least
// work that gives the same file and the same fields, with no check and no
// temporary file.
//   EditorFloor.exe [--no-flush]   without the flush, to show what it costs
// After each save, the moment its file was closed (the performance counter,
// one clock for every process) is left in the form's properties
// CLOSED_AT_LOW and CLOSED_AT_HIGH for the benchmark to read: the floor's
// file is complete only once closed, which no outside watcher can see.
#include "editor_floor.h"

#include "editor_ids.h"
#include "trigger_file.h"
#include "win32_handles.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

bool flush = true;

void NoteClosedAt(HWND form)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    SetPropA(form, CLOSED_AT_LOW, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(now.LowPart)));
    SetPropA(form, CLOSED_AT_HIGH, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(now.HighPart)));
}

// The fields into the file "<name>.trig" as the format lays them out
// (create, head, body, flush, close), then the editor's message box.
void Save(HWND form)
{
    TriggerHeader header = {};
    GetDlgItemTextA(form, IDC_TRIGGER_NAME, header.name, TRIGGER_FIELD_SIZE);
    GetDlgItemTextA(form, IDC_DESCRIPTION, header.description, TRIGGER_FIELD_SIZE);
    GetDlgItemTextA(form, IDC_USER_COMMAND_TITLE, header.userCommandTitle, TRIGGER_FIELD_SIZE);
    HWND field = GetDlgItem(form, IDC_TRIGGER_TEXT);
    int length = GetWindowTextLengthA(field);
    std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(length) + 1]);
    length = GetWindowTextA(field, text.get(), length + 1);
    const std::string name = std::string(header.name) + ".trig";
    UniqueHandle file(
        CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    bool saved = file.Valid() && WriteFile(file.Get(), &header, sizeof header, &written, nullptr) &&
                 WriteFile(file.Get(), text.get(), static_cast<DWORD>(length), &written, nullptr) &&
                 written == static_cast<DWORD>(length) && (!flush || FlushFileBuffers(file.Get())) && file.Reset();
    NoteClosedAt(form);
    MessageBoxA(form, saved ? "Saved successfully." : "Could not create file!", name.c_str(), MB_OK);
}

// The editor's open-file dialog, then the file read as the format is read
// (size, head, 4095-byte pieces into one string) and its four fields set.
void Load(HWND form)
{
    char path[4096] = {};
    OPENFILENAMEA dialog = EditorOpenDialogOptions(form, path, sizeof path);
    if (!GetOpenFileNameA(&dialog))
        return;
    UniqueHandle file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return;
    DWORD size = GetFileSize(file.Get(), nullptr);
    TriggerHeader header;
    DWORD got = 0;
    if (size < sizeof header || !ReadFile(file.Get(), &header, sizeof header, &got, nullptr) || got != sizeof header)
        return;
    std::string body;
    body.reserve(size - sizeof header);
    char piece[4096];
    while (ReadFile(file.Get(), piece, 4095, &got, nullptr) && got > 0)
        body.append(piece, got);
    file.Reset();
    header.name[TRIGGER_FIELD_MAX_TEXT] = header.description[TRIGGER_FIELD_MAX_TEXT] =
        header.userCommandTitle[TRIGGER_FIELD_MAX_TEXT] = '\0';
    SetDlgItemTextA(form, IDC_TRIGGER_NAME, header.name);
    SetDlgItemTextA(form, IDC_DESCRIPTION, header.description);
    SetDlgItemTextA(form, IDC_USER_COMMAND_TITLE, header.userCommandTitle);
    SetDlgItemTextA(form, IDC_TRIGGER_TEXT, body.c_str());
}

INT_PTR CALLBACK FloorFormProc(HWND form, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        // As much text as the editor's field takes.
        SendDlgItemMessageW(form, IDC_TRIGGER_TEXT, EM_SETLIMITTEXT, 0, 0);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_SAVE:
            Save(form);
            return TRUE;
        case IDC_LOAD:
            Load(form);
            return TRUE;
        case IDCANCEL:
            RemovePropA(form, CLOSED_AT_LOW);
            RemovePropA(form, CLOSED_AT_HIGH);
            EndDialog(form, 0);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int)
{
    flush = std::strstr(commandLine, NO_FLUSH_OPTION) == nullptr;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    if (DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_EDITOR_FORM), nullptr, FloorFormProc, 0) == -1)
        return 1;
    return 0;
}
