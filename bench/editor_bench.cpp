#include "editor_bench.h"

#include "editor_driver.h"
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
#include <thread>

namespace {

constexpr char TRIGGER_NAME[] = "big";
constexpr char TRIGGER_FILE[] = "big.trig";
constexpr char FLOOR_FILE[] = "floor.trig";
constexpr double LIMIT_SECONDS = 30;

// The editor's own form, made in this process with a procedure that does
// nothing: the same edit field, font and size, without the editor's code.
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
    OPENFILENAMEA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = form;
    dialog.lpstrFilter = "Trigger Files\0*.trig\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file;
    dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    BOOL picked = GetOpenFileNameA(&dialog);
    closedAt = Now();
    confirmer.join();
    chosen = file;
    return picked && typed;
}

// Whether the floor's save brings the file onto the disk before closing
// it, as the editor's does: a save that can be lost to a power cut is not
// the same work.
enum class Flush { Yes, No };

// The floor of Save: the text out of the field, the file written with the
// calls the format needs (create, head, body, flush, close), then the
// message box that says so, until it is shown.
bool SaveBare(HWND form, const TriggerHeader& header, EditorTiming& timing, Flush flush = Flush::Yes)
{
    double start = 0;
    auto save = [&] {
        start = Now();
        HWND field = GetDlgItem(form, IDC_TRIGGER_TEXT);
        int length = GetWindowTextLengthA(field);
        std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(length) + 1]);
        length = GetWindowTextA(field, text.get(), length + 1);
        UniqueHandle file(
            CreateFileA(FLOOR_FILE, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        bool ok = file.Valid() && WriteFile(file.Get(), &header, sizeof header, &written, nullptr) &&
                  WriteFile(file.Get(), text.get(), static_cast<DWORD>(length), &written, nullptr) &&
                  written == static_cast<DWORD>(length) && (flush == Flush::No || FlushFileBuffers(file.Get())) &&
                  file.Reset();
        timing.ownPart = Now() - start;
        return ok;
    };
    double shownAt = 0;
    if (!AfterWorkABareMessageBox(form, save, shownAt))
        return false;
    timing.whole = shownAt - start;
    return true;
}

// The floor of Load: the open-file dialog confirmed and withdrawn, then the
// file read as the format is read (size, head, then 4095-byte chunks into
// one string) and the text set into the field.
bool LoadBare(HWND form, const std::string& path, EditorTiming& timing)
{
    std::string chosen;
    double confirmedAt = 0;
    double closedAt = 0;
    if (!ThroughBareOpenDialog(form, path, chosen, confirmedAt, closedAt))
        return false;
    UniqueHandle file(
        CreateFileA(chosen.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false;
    DWORD sizeHigh = 0;
    DWORD size = GetFileSize(file.Get(), &sizeHigh);
    TriggerHeader header;
    DWORD got = 0;
    if (!ReadFile(file.Get(), &header, sizeof header, &got, nullptr) || got != sizeof header)
        return false;
    std::string body;
    body.reserve(size - sizeof header);
    char chunk[4096];
    while (ReadFile(file.Get(), chunk, 4095, &got, nullptr) && got > 0)
        body.append(chunk, got);
    file.Reset();
    SetDlgItemTextA(form, IDC_TRIGGER_TEXT, body.c_str());
    double end = Now();
    timing.whole = end - confirmedAt;
    timing.ownPart = end - closedAt;
    return true;
}

// Save over no file: the target appears when the writer puts the new file
// in place, the last step before the message box.
bool SaveInEditor(const Editor& editor, EditorTiming& timing)
{
    DeleteFileA(TRIGGER_FILE);
    double start = Now();
    PostClick(editor.form, IDC_SAVE);
    double limit = start + LIMIT_SECONDS;
    while (GetFileAttributesA(TRIGGER_FILE) == INVALID_FILE_ATTRIBUTES && Now() < limit) {
    }
    timing.ownPart = Now() - start;
    HWND box = WaitForShownMessageBox(editor.processId, editor.form);
    timing.whole = Now() - start;
    if (!box) {
        std::fprintf(stderr, "Save showed no message box\n");
        return false;
    }
    std::string caption = WindowText(box);
    if (!CloseDialog(box, IDOK) || caption != TRIGGER_FILE) {
        std::fprintf(stderr, "Save showed a message box captioned \"%s\"\n", caption.c_str());
        return false;
    }
    return true;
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
bool PasteAndSaveInEditor(const Editor& editor, const std::wstring& text, EditorTiming& timing)
{
    HWND field = GetDlgItem(editor.form, IDC_TRIGGER_TEXT);
    if (!SetWindowTextOf(field, "") || !PutOnClipboard(text)) {
        std::fprintf(stderr, "could not empty the editor's text field or fill the clipboard\n");
        return false;
    }
    double start = Now();
    PostMessageW(field, WM_PASTE, 0, 0);
    if (!WaitForTextLength(field, text.size())) {
        std::fprintf(stderr, "the editor's text field did not take the whole %zu-character paste\n", text.size());
        return false;
    }
    double pasted = Now() - start;
    EditorTiming save;
    if (!SaveInEditor(editor, save))
        return false;
    timing.whole = pasted + save.whole;
    timing.ownPart = save.whole;
    return true;
}

// The floor: the same paste into the bare form's field, then SaveBare.
bool PasteAndSaveBare(HWND form, const TriggerHeader& header, const std::wstring& text, EditorTiming& timing)
{
    HWND field = GetDlgItem(form, IDC_TRIGGER_TEXT);
    SetWindowTextW(field, L"");
    // The editor's field takes as much as an edit field can; so does this.
    SendMessageW(field, EM_SETLIMITTEXT, 0, 0);
    PumpMessages();
    if (!PutOnClipboard(text)) {
        std::fprintf(stderr, "could not fill the clipboard\n");
        return false;
    }
    double start = Now();
    SendMessageW(field, WM_PASTE, 0, 0);
    double pasted = Now() - start;
    if (GetWindowTextLengthW(field) != static_cast<int>(text.size())) {
        std::fprintf(stderr, "the bare form's field did not take the whole paste\n");
        return false;
    }
    EditorTiming save;
    if (!SaveBare(form, header, save))
        return false;
    timing.whole = pasted + save.whole;
    timing.ownPart = save.whole;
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
    Editor editor;
    BareForm bare;
    if (!scratch.Created() || !StartEditor(scratch.Path(), editor) || !MakeBareForm(bare)) {
        std::fprintf(stderr, "could not start %s or make the bare form\n", SornakPath().c_str());
        return false;
    }
    const std::string body = MakeTriggerBody(bodySize);
    const FormTexts texts = {TRIGGER_NAME, "A long text", "", body};
    TriggerHeader header = {};
    SetTriggerFieldText(header.name, texts.name);
    SetTriggerFieldText(header.description, texts.description);
    if (!FillForm(editor.form, texts) || !SetDlgItemTextA(bare.window, IDC_TRIGGER_TEXT, body.c_str())) {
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
            DeleteFileA(FLOOR_FILE);
            EditorTiming timing;
            if (!SaveBare(bare.window, header, timing))
                return false;
            PumpMessages();
            DeleteFileA(FLOOR_FILE);
            EditorTiming noFlush;
            if (!SaveBare(bare.window, header, noFlush, Flush::No))
                return false;
            PumpMessages();
            if (record)
                saveOwnNoFlush.floor.push_back(noFlush.ownPart);
            return Keep(record, timing.whole, save.floor, timing.ownPart, saveOwn.floor);
        },
        [&](bool record) {
            EditorTiming timing;
            if (!SaveInEditor(editor, timing))
                return false;
            if (record)
                saveOwnNoFlush.ours.push_back(timing.ownPart);
            return Keep(record, timing.whole, save.ours, timing.ownPart, saveOwn.ours);
        });
    if (!saved)
        return false;
    std::string onDisk;
    if (!ReadBytesFromFile(TRIGGER_FILE, onDisk) || onDisk.size() != sizeof header + body.size() ||
        onDisk.compare(sizeof header, std::string::npos, body) != 0) {
        std::fprintf(stderr, "Save did not write the whole text (%zu bytes on disk)\n", onDisk.size());
        return false;
    }

    BenchRow load{"editor load, " + size + " body", Unit::Seconds, {}, {}, goal};
    BenchRow loadOwn{"editor load, " + size + ", after the open-file dialog closed", Unit::Seconds, {}, {}, 0};
    const std::string path = scratch.Path() + "\\" + TRIGGER_FILE;
    bool loaded = RunInterleaved(
        repetitions,
        [&](bool record) {
            SetDlgItemTextA(bare.window, IDC_TRIGGER_TEXT, "");
            PumpMessages();
            EditorTiming timing;
            if (!LoadBare(bare.window, path, timing))
                return false;
            PumpMessages();
            return Keep(record, timing.whole, load.floor, timing.ownPart, loadOwn.floor);
        },
        [&](bool record) {
            EditorTiming timing;
            return LoadInEditor(editor, path, body.size(), timing) &&
                   Keep(record, timing.whole, load.ours, timing.ownPart, loadOwn.ours);
        });
    if (!loaded)
        return false;
    if (FieldText(editor.form, IDC_TRIGGER_TEXT) != body || FieldText(editor.form, IDC_TRIGGER_NAME) != TRIGGER_NAME) {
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
    Editor editor;
    BareForm bare;
    if (!scratch.Created() || !StartEditor(scratch.Path(), editor) || !MakeBareForm(bare)) {
        std::fprintf(stderr, "could not start %s or make the bare form\n", SornakPath().c_str());
        return false;
    }
    const std::string body = MakeTriggerBody(bodySize);
    const std::wstring wide(body.begin(), body.end());  // letters, blanks and CR LF only
    TriggerHeader header = {};
    SetTriggerFieldText(header.name, TRIGGER_NAME);
    SetTriggerFieldText(header.description, "A pasted text");
    if (!FillForm(editor.form, {TRIGGER_NAME, "A pasted text", "", ""})) {
        std::fprintf(stderr, "could not fill the form\n");
        return false;
    }

    const std::string size = SizeName(bodySize);
    BenchRow pasteSave{"editor paste and save, " + size + " text", Unit::Seconds, {}, {}, goal};
    BenchRow saveAlone{"editor paste and save, " + size + ", the save alone", Unit::Seconds, {}, {}, 0};
    bool done = RunInterleaved(
        repetitions,
        [&](bool record) {
            DeleteFileA(FLOOR_FILE);
            EditorTiming timing;
            if (!PasteAndSaveBare(bare.window, header, wide, timing))
                return false;
            PumpMessages();
            return Keep(record, timing.whole, pasteSave.floor, timing.ownPart, saveAlone.floor);
        },
        [&](bool record) {
            EditorTiming timing;
            return PasteAndSaveInEditor(editor, wide, timing) &&
                   Keep(record, timing.whole, pasteSave.ours, timing.ownPart, saveAlone.ours);
        });
    if (!done)
        return false;
    std::string onDisk;
    if (!ReadBytesFromFile(TRIGGER_FILE, onDisk) || onDisk.size() != sizeof header + body.size() ||
        onDisk.compare(sizeof header, std::string::npos, body) != 0) {
        std::fprintf(stderr, "Save did not write the whole pasted text (%zu bytes on disk)\n", onDisk.size());
        return false;
    }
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
