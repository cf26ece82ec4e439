#include "editor_bench.h"

#include "editor_driver.h"
#include "editor_floor.h"
#include "editor_ids.h"
#include "scratch_directory.h"
#include "trigger_file.h"
#include "trigger_set.h"
#include "win32_handles.h"

#include <commdlg.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr char TRIGGER_NAME[] = "big";
constexpr char TRIGGER_FILE[] = "big.trig";
constexpr wchar_t TRIGGER_FILE_WIDE[] = L"big.trig";
constexpr char FLOOR_FILE[] = "floor.trig";
constexpr double LIMIT_SECONDS = 30;

// The editor's own form, made in this process with a procedure that does
// nothing, for the pieces: the platform's message box and open-file dialog
// owned by the same form, without the editor's code.
INT_PTR CALLBACK BareFormProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

struct BareForm {
    HWND window = nullptr;
    ~BareForm()
    {
        if (window)
            DestroyWindow(window);
    }
};

bool MakeBareForm(BareForm& form)
{
    form.window =
        CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_EDITOR_FORM), nullptr, BareFormProc, 0);
    if (!form.window)
        return false;
    // Beside the editor's form rather than over it.
    SetWindowPos(form.window, nullptr, 0, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    return true;
}

// Lets the bare form paint and handle what it was sent, as the editor's
// message loop does between two clicks.
void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The length is asked with a sent message, answered only when the editor's
// thread is between two pieces of work: so the first answer of the full
// length comes once the text is in the field.
bool WaitForTextLength(HWND field, std::size_t length)
{
    double limit = Now() + LIMIT_SECONDS;
    while (Now() < limit)
        if (SendToWindow(field, WM_GETTEXTLENGTH, 0, 0).value_or(-1) == static_cast<LRESULT>(length))
            return true;
    return false;
}

// What one Save or Load cost, and the part of it that our code can change:
// until the file is in place, after the open-file dialog has closed.
struct EditorTiming {
    double whole = 0;
    double ownPart = 0;
};

// Once a message sent to the owner is answered, its thread is back in a
// message loop: the one of the message box, when it is shown.
HWND WaitForShownMessageBox(DWORD processId, HWND owner)
{
    double limit = Now() + LIMIT_SECONDS;
    while (Now() < limit) {
        SendToWindow(owner, WM_NULL, 0, 0);
        HWND box = DialogOwnedBy(processId, owner);
        if (box && IsWindowVisible(box))
            return box;
    }
    return nullptr;
}

// Runs work, then shows the message box the editor shows after a save (OK
// only, owned by the form) until another thread sees it shown, the way the
// editor's is seen, and answers it. shownAt: when it was seen.
bool AfterWorkABareMessageBox(HWND form, const std::function<bool()>& work, double& shownAt)
{
    shownAt = 0;
    std::thread watcher([&] {
        HWND box = WaitForShownMessageBox(GetCurrentProcessId(), form);
        shownAt = Now();
        if (box)
            CloseDialog(box, IDOK);
    });
    bool done = work();
    if (done)
        MessageBoxA(form, "Saved successfully.", FLOOR_FILE, MB_OK);
    watcher.join();
    return done && shownAt != 0;
}

// The open-file dialog with the editor's options, owned by the form, given a
// typed path and confirmed from another thread, as the editor's is.
// confirmedAt: when OK was posted; closedAt: when the dialog had returned.
bool ThroughBareOpenDialog(HWND form, const std::string& path, std::string& chosen, double& confirmedAt,
                           double& closedAt)
{
    bool typed = false;
    std::thread confirmer([&] {
        HWND dialog = WaitForDialogOwnedBy(GetCurrentProcessId(), form);
        typed = dialog && SetWindowTextOf(GetDlgItem(dialog, OPEN_DIALOG_FILE_NAME), path);
        confirmedAt = Now();
        if (dialog)
            PostClick(dialog, typed ? IDOK : IDCANCEL);
    });
    char file[4096] = {};
    OPENFILENAMEA dialog = EditorOpenDialogOptions(form, file, sizeof file);
    BOOL picked = GetOpenFileNameA(&dialog);
    closedAt = Now();
    confirmer.join();
    chosen = file;
    return picked && typed;
}

// The floor's programs: the editor's form in EditorFloor.exe, beside this
// program, each in a folder of its own so that its save never meets ours.
std::string EditorFloorCommandLine(bool flush)
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string program(path, length == MAX_PATH ? 0 : length);
    program = program.substr(0, program.find_last_of("\\/") + 1) + "EditorFloor.exe";
    return "\"" + program + "\"" + (flush ? "" : std::string(" ") + NO_FLUSH_OPTION);
}

// When a file of the given name arrives in a folder (made or renamed to
// it), as a directory watcher sees it: a thread blocked in the system until
// the folder changes, so that nothing polls the file system while the save
// runs. Made before the save starts, so that no change is missed.
struct FileArrival {
    UniqueHandle folder;
    UniqueHandle changed;
    OVERLAPPED reading = {};
    DWORD changes[4096];  // FILE_NOTIFY_INFORMATION records, DWORD-aligned
    std::thread watcher;
    double arrivedAt = 0;

    FileArrival() = default;
    FileArrival(const FileArrival&) = delete;
    FileArrival& operator=(const FileArrival&) = delete;
    ~FileArrival()
    {
        if (folder.Valid())
            CancelIoEx(folder.Get(), nullptr);
        if (watcher.joinable())
            watcher.join();
    }
};

// Asks for the folder's next changes; those between two asks are kept.
bool ReadChanges(FileArrival& arrival)
{
    arrival.reading = {};
    arrival.reading.hEvent = arrival.changed.Get();
    return ReadDirectoryChangesW(arrival.folder.Get(), arrival.changes, sizeof arrival.changes, FALSE,
                                 FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &arrival.reading, nullptr) != 0;
}

bool NamesTheFile(const FILE_NOTIFY_INFORMATION& change, std::wstring_view name)
{
    return (change.Action == FILE_ACTION_ADDED || change.Action == FILE_ACTION_RENAMED_NEW_NAME) &&
           std::wstring_view(change.FileName, change.FileNameLength / sizeof(wchar_t)) == name;
}

// Waits for the changes, in the system, until one names the file.
void AwaitFile(FileArrival& arrival, std::wstring_view name)
{
    for (;;) {
        DWORD got = 0;
        if (WaitForSingleObject(arrival.changed.Get(), static_cast<DWORD>(LIMIT_SECONDS * 1000)) != WAIT_OBJECT_0 ||
            !GetOverlappedResult(arrival.folder.Get(), &arrival.reading, &got, FALSE))
            return;
        const double at = Now();
        const auto* bytes = reinterpret_cast<const char*>(arrival.changes);
        for (DWORD offset = 0; got > 0;) {
            const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(bytes + offset);
            if (NamesTheFile(*change, name)) {
                arrival.arrivedAt = at;
                return;
            }
            if (change->NextEntryOffset == 0)
                break;
            offset += change->NextEntryOffset;
        }
        ResetEvent(arrival.changed.Get());
        if (!ReadChanges(arrival))
            return;
    }
}

bool WatchForFile(const std::string& folder, std::wstring_view name, FileArrival& arrival)
{
    arrival.folder = UniqueHandle(
        CreateFileA(folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    arrival.changed = UniqueHandle(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!arrival.folder.Valid() || !arrival.changed.Valid() || !ReadChanges(arrival))
        return false;
    arrival.watcher = std::thread(AwaitFile, std::ref(arrival), name);
    return true;
}

// When the floor's program closed the file of its last save, on this
// program's clock.
double FloorClosedAt(HWND form)
{
    static const double ticksPerSecond = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER closed;
    closed.LowPart = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(GetPropA(form, CLOSED_AT_LOW)));
    closed.HighPart = static_cast<LONG>(reinterpret_cast<ULONG_PTR>(GetPropA(form, CLOSED_AT_HIGH)));
    return static_cast<double>(closed.QuadPart) / ticksPerSecond;
}

// Which side a program with the editor's form is: the editor, whose file is
// in place when it arrives under its name (the writer renames it there
// last), or the floor, whose file is complete once closed.
enum class Side { Editor, Floor };

struct FormProgram {
    Editor program;
    std::string folder;
    Side side = Side::Editor;
};

// Save over no file, both sides alike: from the click posted to the form
// (a program of its own) to the message box shown, and to the file in place.
bool SaveThroughForm(const FormProgram& form, EditorTiming& timing)
{
    const std::string target = form.folder + "\\" + TRIGGER_FILE;
    DeleteFileA(target.c_str());
    FileArrival arrival;
    if (form.side == Side::Editor && !WatchForFile(form.folder, TRIGGER_FILE_WIDE, arrival)) {
        std::fprintf(stderr, "could not watch %s\n", form.folder.c_str());
        return false;
    }
    const double start = Now();
    PostClick(form.program.form, IDC_SAVE);
    HWND box = WaitForShownMessageBox(form.program.processId, form.program.form);
    timing.whole = Now() - start;
    if (!box) {
        std::fprintf(stderr, "Save showed no message box\n");
        return false;
    }
    std::string caption = WindowText(box);
    std::string text = WindowText(GetDlgItem(box, 0xFFFF));
    if (!CloseDialog(box, IDOK) || caption != TRIGGER_FILE || text != "Saved successfully.") {
        std::fprintf(stderr, "Save showed a message box \"%s\" captioned \"%s\"\n", text.c_str(), caption.c_str());
        return false;
    }
    if (form.side == Side::Editor) {
        arrival.watcher.join();
        if (arrival.arrivedAt == 0) {
            std::fprintf(stderr, "the watcher did not see %s arrive\n", TRIGGER_FILE);
            return false;
        }
        timing.ownPart = arrival.arrivedAt - start;
    } else {
        timing.ownPart = FloorClosedAt(form.program.form) - start;
    }
    return true;
}

bool StartFormProgram(FormProgram& form, const std::string& folder, Side side, bool flush)
{
    form.folder = folder;
    form.side = side;
    if (side == Side::Editor)
        return StartEditor(folder, form.program);
    return (CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) &&
           StartProgramWithForm(EditorFloorCommandLine(flush), folder, form.program);
}

bool LoadInEditor(const Editor& editor, const std::string& path, std::size_t bodySize, EditorTiming& timing)
{
    HWND field = GetDlgItem(editor.form, IDC_TRIGGER_TEXT);
    if (!SetWindowTextOf(field, ""))
        return false;
    HWND openDialog = ClickLoadAndWaitForOpenDialog(editor);
    if (!openDialog || !SetWindowTextOf(GetDlgItem(openDialog, OPEN_DIALOG_FILE_NAME), path)) {
        std::fprintf(stderr, "Load showed no open-file dialog\n");
        return false;
    }
    double start = Now();
    PostClick(openDialog, IDOK);
    double limit = start + LIMIT_SECONDS;
    while (IsWindow(openDialog) && Now() < limit) {
    }
    double closed = Now();
    bool filled = WaitForTextLength(field, bodySize);
    timing.whole = Now() - start;
    timing.ownPart = Now() - closed;
    if (!filled)
        std::fprintf(stderr, "Load did not put the %zu-byte text into the field\n", bodySize);
    return filled;
}

// A paste of a text from the clipboard into the emptied text field, until
// the field holds it all, then Save as above. whole: the paste and the save;
// ownPart: the save alone.
bool PasteAndSaveThroughForm(const FormProgram& form, const std::wstring& text, EditorTiming& timing)
{
    HWND field = GetDlgItem(form.program.form, IDC_TRIGGER_TEXT);
    if (!SetWindowTextOf(field, "") || !PutOnClipboard(text)) {
        std::fprintf(stderr, "could not empty the text field or fill the clipboard\n");
        return false;
    }
    double start = Now();
    PostMessageW(field, WM_PASTE, 0, 0);
    if (!WaitForTextLength(field, text.size())) {
        std::fprintf(stderr, "the text field did not take the whole %zu-character paste\n", text.size());
        return false;
    }
    double pasted = Now() - start;
    EditorTiming save;
    if (!SaveThroughForm(form, save))
        return false;
    timing.whole = pasted + save.whole;
    timing.ownPart = save.whole;
    return true;
}

// Both sides wrote the same bytes.
bool SameFiles(const FormProgram& ours, const FormProgram& floor, std::size_t size)
{
    std::string oursOnDisk;
    std::string floorOnDisk;
    if (!ReadBytesFromFile(ours.folder + "\\" + TRIGGER_FILE, oursOnDisk) ||
        !ReadBytesFromFile(floor.folder + "\\" + TRIGGER_FILE, floorOnDisk) || oursOnDisk.size() != size ||
        oursOnDisk != floorOnDisk) {
        std::fprintf(stderr, "the editor's file (%zu bytes) and the floor's (%zu bytes) differ\n", oursOnDisk.size(),
                     floorOnDisk.size());
        return false;
    }
    return true;
}

// Keeps one figure in the samples of both rows that show it (when recording).
bool Keep(bool record, double whole, std::vector<double>& wholeSamples, double part, std::vector<double>& partSamples)
{
    if (record) {
        wholeSamples.push_back(whole);
        partSamples.push_back(part);
    }
    return true;
}

std::string SizeName(std::size_t bytes)
{
    return bytes >= 1000 * 1000 ? std::to_string(bytes / (1000 * 1000)) + " MB" : std::to_string(bytes / 1024) + " KB";
}

}  // namespace

bool BenchEditor(std::size_t bodySize, int repetitions, double goal, std::vector<BenchRow>& rows)
{
    ScratchDirectory scratch;
    if (!scratch.Created())
        return false;
    // The editor, and the floor with and without its flush, each a program
    // of its own driven the same way.
    FormProgram editor;
    FormProgram floor;
    FormProgram floorNoFlush;
    if (!StartFormProgram(editor, scratch.Path(), Side::Editor, true) ||
        !StartFormProgram(floor, scratch.Path() + "\\floor", Side::Floor, true) ||
        !StartFormProgram(floorNoFlush, scratch.Path() + "\\floor-no-flush", Side::Floor, false)) {
        std::fprintf(stderr, "could not start %s or %s\n", SornakPath().c_str(), EditorFloorCommandLine(true).c_str());
        return false;
    }
    const std::string body = MakeTriggerBody(bodySize);
    const FormTexts texts = {TRIGGER_NAME, "A long text", "", body};
    for (const FormProgram* form : {&editor, &floor, &floorNoFlush})
        if (!FillForm(form->program.form, texts)) {
            std::fprintf(stderr, "could not fill the forms\n");
            return false;
        }

    const std::string size = SizeName(bodySize);
    BenchRow save{"editor save, " + size + " body", Unit::Seconds, {}, {}, goal};
    BenchRow saveOwn{"editor save, " + size + ", until the file is in place", Unit::Seconds, {}, {}, 0};
    // Ours against a floor that does not flush: what the flush costs.
    BenchRow saveOwnNoFlush{
        "editor save, " + size + ", until the file is in place, floor without flush", Unit::Seconds, {}, {}, 0};
    bool saved = RunInterleaved(
        repetitions,
        [&](bool record) {
            EditorTiming timing;
            EditorTiming noFlush;
            if (!SaveThroughForm(floor, timing) || !SaveThroughForm(floorNoFlush, noFlush))
                return false;
            if (record)
                saveOwnNoFlush.floor.push_back(noFlush.ownPart);
            return Keep(record, timing.whole, save.floor, timing.ownPart, saveOwn.floor);
        },
        [&](bool record) {
            EditorTiming timing;
            if (!SaveThroughForm(editor, timing))
                return false;
            if (record)
                saveOwnNoFlush.ours.push_back(timing.ownPart);
            return Keep(record, timing.whole, save.ours, timing.ownPart, saveOwn.ours);
        });
    if (!saved || !SameFiles(editor, floor, TRIGGER_HEADER_SIZE + body.size()) ||
        !SameFiles(editor, floorNoFlush, TRIGGER_HEADER_SIZE + body.size()))
        return false;

    BenchRow load{"editor load, " + size + " body", Unit::Seconds, {}, {}, goal};
    BenchRow loadOwn{"editor load, " + size + ", after the open-file dialog closed", Unit::Seconds, {}, {}, 0};
    const std::string path = editor.folder + "\\" + TRIGGER_FILE;
    bool loaded = RunInterleaved(
        repetitions,
        [&](bool record) {
            EditorTiming timing;
            return LoadInEditor(floor.program, path, body.size(), timing) &&
                   Keep(record, timing.whole, load.floor, timing.ownPart, loadOwn.floor);
        },
        [&](bool record) {
            EditorTiming timing;
            return LoadInEditor(editor.program, path, body.size(), timing) &&
                   Keep(record, timing.whole, load.ours, timing.ownPart, loadOwn.ours);
        });
    if (!loaded)
        return false;
    for (const FormProgram* form : {&editor, &floor})
        if (FieldText(form->program.form, IDC_TRIGGER_TEXT) != body ||
            FieldText(form->program.form, IDC_TRIGGER_NAME) != TRIGGER_NAME ||
            FieldText(form->program.form, IDC_DESCRIPTION) != texts.description) {
            std::fprintf(stderr, "Load did not put the saved trigger into the form\n");
            return false;
        }

    rows.push_back(save);
    rows.push_back(saveOwn);
    rows.push_back(saveOwnNoFlush);
    rows.push_back(load);
    rows.push_back(loadOwn);
    return true;
}

bool BenchEditorPaste(std::size_t bodySize, int repetitions, double goal, std::vector<BenchRow>& rows)
{
    ScratchDirectory scratch;
    if (!scratch.Created())
        return false;
    FormProgram editor;
    FormProgram floor;
    if (!StartFormProgram(editor, scratch.Path(), Side::Editor, true) ||
        !StartFormProgram(floor, scratch.Path() + "\\floor", Side::Floor, true)) {
        std::fprintf(stderr, "could not start %s or %s\n", SornakPath().c_str(), EditorFloorCommandLine(true).c_str());
        return false;
    }
    const std::string body = MakeTriggerBody(bodySize);
    const std::wstring wide(body.begin(), body.end());  // letters, blanks and CR LF only
    for (const FormProgram* form : {&editor, &floor})
        if (!FillForm(form->program.form, {TRIGGER_NAME, "A pasted text", "", ""})) {
            std::fprintf(stderr, "could not fill the forms\n");
            return false;
        }

    const std::string size = SizeName(bodySize);
    BenchRow pasteSave{"editor paste and save, " + size + " text", Unit::Seconds, {}, {}, goal};
    BenchRow saveAlone{"editor paste and save, " + size + ", the save alone", Unit::Seconds, {}, {}, 0};
    bool done = RunInterleaved(
        repetitions,
        [&](bool record) {
            EditorTiming timing;
            return PasteAndSaveThroughForm(floor, wide, timing) &&
                   Keep(record, timing.whole, pasteSave.floor, timing.ownPart, saveAlone.floor);
        },
        [&](bool record) {
            EditorTiming timing;
            return PasteAndSaveThroughForm(editor, wide, timing) &&
                   Keep(record, timing.whole, pasteSave.ours, timing.ownPart, saveAlone.ours);
        });
    if (!done || !SameFiles(editor, floor, TRIGGER_HEADER_SIZE + body.size()))
        return false;
    rows.push_back(pasteSave);
    rows.push_back(saveAlone);
    return true;
}

namespace {

// The bare message box from being asked for to being seen shown.
bool TimeBareMessageBox(HWND owner, double& seconds)
{
    double start = 0;
    double shownAt = 0;
    auto nothing = [&] {
        start = Now();
        return true;
    };
    if (!AfterWorkABareMessageBox(owner, nothing, shownAt))
        return false;
    seconds = shownAt - start;
    return true;
}

// A posted EM_SETMODIFY, then sent EM_GETMODIFY until it shows: the cost of
// one posted click reaching the idle editor and our noticing.
bool TimePostedRoundTrip(const Editor& editor, double& seconds)
{
    HWND marker = GetDlgItem(editor.form, IDC_TRIGGER_NAME);
    SendToWindow(marker, EM_SETMODIFY, FALSE, 0);
    double start = Now();
    PostMessageA(marker, EM_SETMODIFY, TRUE, 0);
    double limit = start + LIMIT_SECONDS;
    while (SendToWindow(marker, EM_GETMODIFY, 0, 0).value_or(0) == 0)
        if (Now() > limit)
            return false;
    seconds = Now() - start;
    return true;
}

// The bare open-file dialog from confirming to its return.
bool TimeBareOpenDialog(HWND owner, const std::string& path, double& seconds)
{
    std::string chosen;
    double confirmedAt = 0;
    double closedAt = 0;
    if (!ThroughBareOpenDialog(owner, path, chosen, confirmedAt, closedAt))
        return false;
    seconds = closedAt - confirmedAt;
    return true;
}

}  // namespace

bool BenchEditorPieces(int repetitions, std::vector<BenchRow>& rows)
{
    ScratchDirectory scratch;
    Editor editor;
    BareForm bare;
    if (!scratch.Created() || !StartEditor(scratch.Path(), editor) || !MakeBareForm(bare))
        return false;
    BenchRow box{"piece: a message box until shown (bare)", Unit::Seconds, {}, {}, 0};
    BenchRow openDialog{"piece: the open-file dialog from confirming to closed (bare)", Unit::Seconds, {}, {}, 0};
    const std::string chosen = scratch.Path() + "\\" + TRIGGER_FILE;
    if (!WriteBytesToFile(TRIGGER_FILE, std::string(TRIGGER_HEADER_SIZE, '\0') + "text"))
        return false;
    BenchRow roundTrip{"piece: a posted message handled by the editor and noticed", Unit::Seconds, {}, {}, 0};
    for (int i = 0; i <= repetitions; ++i) {
        double seconds = 0;
        if (!TimeBareMessageBox(bare.window, seconds)) {
            std::fprintf(stderr, "the bare message box was not seen\n");
            return false;
        }
        PumpMessages();
        if (i > 0)
            box.ours.push_back(seconds);
        if (!TimePostedRoundTrip(editor, seconds)) {
            std::fprintf(stderr, "the editor did not handle a posted message\n");
            return false;
        }
        if (i > 0)
            roundTrip.ours.push_back(seconds);
        if (!TimeBareOpenDialog(bare.window, chosen, seconds)) {
            std::fprintf(stderr, "the bare open-file dialog did not take the typed path\n");
            return false;
        }
        if (i > 0)
            openDialog.ours.push_back(seconds);
    }
    rows.push_back(box);
    rows.push_back(roundTrip);
    rows.push_back(openDialog);
    return true;
}
