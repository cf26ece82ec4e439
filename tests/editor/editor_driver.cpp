#include "editor_driver.h"

#include "editor_ids.h"

#include <cstring>

namespace {

constexpr DWORD POLL_MS = 20;
constexpr UINT SEND_LIMIT_MS = 10000;

// A time-out or failure comes back as 0, just like a real answer of 0; use SendToWindow where the
// two must be told apart.
LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return SendToWindow(window, message, wParam, lParam).value_or(0);
}

std::string ClassOf(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

struct DialogSearch {
    DWORD processId;
    HWND owner;
    bool visibleOnly;
    HWND found;
};

// Message boxes and the open dialog share the system dialog class #32770 with the form, so the
// owner is what tells them apart. TRUE goes on to the next window, FALSE ends the enumeration at
// the first match.
BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<DialogSearch*>(context);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search.processId || ClassOf(window) != "#32770")
        return TRUE;
    if (GetWindow(window, GW_OWNER) != search.owner)
        return TRUE;
    if (search.visibleOnly && !IsWindowVisible(window))
        return TRUE;
    search.found = window;
    return FALSE;
}

HWND FindDialog(DWORD processId, HWND owner, bool visibleOnly)
{
    DialogSearch search = {processId, owner, visibleOnly, nullptr};
    EnumWindows(FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A message box shows its icon in a static control of style SS_ICON; with
// no icon that control holds none (or is not there at all).
bool ShowsIcon(HWND box)
{
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // SS_ICON is one value of the style's type bits, not a flag of its own, so the other bits
        // are masked off before comparing.
        if (ClassOf(child) != "Static" || (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
            continue;
        if (IsWindowVisible(child) && SendBounded(child, STM_GETICON, 0, 0) != 0)
            return true;
    }
    return false;
}

// Labels in the order of the child windows, joined as in "Yes | No"; a single button gives just
// its label, such as "OK".
std::string VisibleButtons(HWND box)
{
    std::string buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) != "Button" || !IsWindowVisible(child))
            continue;
        if (!buttons.empty())
            buttons += " | ";
        buttons += WindowText(child);
    }
    return buttons;
}

MessageBoxContent ReadMessageBox(HWND box, HWND form)
{
    MessageBoxContent content;
    content.text = WindowText(GetDlgItem(box, 0xFFFF));
    content.caption = WindowText(box);
    content.buttons = VisibleButtons(box);
    content.showsIcon = ShowsIcon(box);
    content.ownedByForm = GetWindow(box, GW_OWNER) == form;
    return content;
}

}  // namespace

// The condition is tested before the clock, so it runs at least once and again after the last
// sleep. The unsigned difference survives the wrap of GetTickCount: from 0xFFFFFFF0 to 0x10 is 32
// ms. A condition that sends messages can stretch the wait past the limit, since each send has a
// limit of its own.
bool WaitUntil(const std::function<bool()>& condition, DWORD limitMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount() - start > limitMs)
            return false;
        Sleep(POLL_MS);
    }
}

std::optional<LRESULT> SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A zero return with no error set is an answer (Wine gives it for
    // WM_GETICON); a time-out or a failure sets an error.
    DWORD_PTR result = 0;
    // The last error keeps the value of an earlier failure, which would turn a genuine zero answer
    // into nullopt.
    SetLastError(ERROR_SUCCESS);
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, SEND_LIMIT_MS, &result) &&
        GetLastError() != ERROR_SUCCESS)
        return std::nullopt;
    return static_cast<LRESULT>(result);
}

// An Editor that never started has nothing to end. TerminateProcess only begins the end, so the
// wait gives the process time to be gone and to let go of its current directory.
Editor::~Editor()
{
    if (!process.Valid())
        return;
    if (WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process.Get(), 99);
        WaitForSingleObject(process.Get(), WAIT_LIMIT_MS);
    }
}

std::string SornakPath()
{
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // The + 1 keeps the backslash: C:\t\tests.exe gives C:\t\Sornak.exe. With no backslash, npos +
    // 1 is 0 and the bare file name is left.
    return folder.substr(0, folder.find_last_of('\\') + 1) + "Sornak.exe";
}

bool StartEditor(const std::string& currentDirectory, Editor& editor)
{
    std::string commandLine = "\"";
    commandLine += SornakPath();
    commandLine += '"';
    return StartProgramWithForm(commandLine, currentDirectory, editor);
}

bool StartProgramWithForm(const std::string& givenCommandLine, const std::string& currentDirectory, Editor& editor)
{
    // The job ends the editor with the test program, also when the test is
    // killed (a time-out) before the editor's destructor could run.
    editor.job = UniqueHandle(CreateJobObjectA(nullptr, nullptr));
    if (!editor.job.Valid())
        return false;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(editor.job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof limits))
        return false;

    std::string commandLine = givenCommandLine;  // CreateProcess may write into it
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        currentDirectory.c_str(), &startup, &started))
        return false;
    editor.process = UniqueHandle(started.hProcess);
    UniqueHandle thread(started.hThread);
    editor.processId = started.dwProcessId;
    editor.threadId = started.dwThreadId;
    if (!AssignProcessToJobObject(editor.job.Get(), editor.process.Get()) || ResumeThread(thread.Get()) == DWORD(-1))
        return false;

    // The form is the editor's one top-level dialog without an owner.
    return WaitUntil([&] {
        editor.form = FindDialog(editor.processId, nullptr, true);
        return editor.form != nullptr;
    });
}

// A time-out returns false with exitCode untouched and the editor still running.
bool WaitForEditorExit(Editor& editor, DWORD& exitCode)
{
    if (WaitForSingleObject(editor.process.Get(), WAIT_LIMIT_MS) != WAIT_OBJECT_0)
        return false;
    return GetExitCodeProcess(editor.process.Get(), &exitCode) != 0;
}

std::ostream& operator<<(std::ostream& out, const FormTexts& texts)
{
    // Keeps a failure message readable when a field holds megabytes: 81 characters print as the
    // first 60 and "... (81 chars)".
    auto shown = [](const std::string& text) {
        return text.size() <= 80 ? text : text.substr(0, 60) + "... (" + std::to_string(text.size()) + " chars)";
    };
    return out << "{name \"" << shown(texts.name) << "\", description \"" << shown(texts.description) << "\", title \""
               << shown(texts.title) << "\", text \"" << shown(texts.text) << "\"}";
}

// Sends WM_GETTEXT because GetWindowText does not read a control of another process. The buffer
// size counts the final NUL and the returned count does not: a text of 5 needs 6 and returns 5.
// The length asked for first may be too high, so the count copied decides the final size. A failed
// send gives an empty string.
std::string WindowText(HWND window)
{
    LRESULT length = SendBounded(window, WM_GETTEXTLENGTH, 0, 0);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    LRESULT copied = SendBounded(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

bool SetWindowTextOf(HWND window, const std::string& text)
{
    return SendBounded(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) == TRUE;
}

std::string FieldText(HWND form, int id)
{
    return WindowText(GetDlgItem(form, id));
}

bool SetFieldText(HWND form, int id, const std::string& text)
{
    return SetWindowTextOf(GetDlgItem(form, id), text);
}

// Stops at the first field that cannot be set, leaving the earlier ones filled.
bool FillForm(HWND form, const FormTexts& texts)
{
    return SetFieldText(form, IDC_TRIGGER_NAME, texts.name) && SetFieldText(form, IDC_DESCRIPTION, texts.description) &&
           SetFieldText(form, IDC_USER_COMMAND_TITLE, texts.title) && SetFieldText(form, IDC_TRIGGER_TEXT, texts.text);
}

// Asks for UTF-16, where FieldText gets the text in the ANSI code page and cannot show characters
// that page lacks. A time-out gives an empty string, the same as an empty field.
std::wstring WideFieldText(HWND form, int id)
{
    HWND field = GetDlgItem(form, id);
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(field, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, SEND_LIMIT_MS, &length))
        return L"";
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(field, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                             SEND_LIMIT_MS, &copied))
        return L"";
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

bool SetWideFieldText(HWND form, int id, const std::wstring& text)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(GetDlgItem(form, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                               SMTO_ABORTIFHUNG, SEND_LIMIT_MS, &result) &&
           result == TRUE;
}

void PostTypedCharacter(HWND window, wchar_t character)
{
    PostMessageW(window, WM_CHAR, character, 1);
}

bool PutOnClipboard(const std::wstring& text)
{
    // CF_UNICODETEXT ends at a NUL, so the terminator is counted and copied too.
    std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory)
        return false;
    void* at = GlobalLock(memory);
    if (!at) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(at, text.c_str(), bytes);
    GlobalUnlock(memory);
    // Another program may hold the clipboard open for a moment.
    if (!WaitUntil([] { return OpenClipboard(nullptr) != 0; })) {
        GlobalFree(memory);
        return false;
    }
    bool put = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!put)
        GlobalFree(memory);  // the clipboard owns it only once it took it
    CloseClipboard();
    return put;
}

// The clipboard is shared between programs, so a named mutex lets one test process at a time use
// it. The paste is only posted and the editor reads the clipboard later, so the mutex is held
// until the field has its new length. expectedLength is that of the whole field, not of text
// alone.
bool PasteIntoField(HWND form, int id, const std::wstring& text, std::size_t expectedLength)
{
    UniqueHandle turn(CreateMutexA(nullptr, FALSE, "lumbrel-editor-tests-clipboard"));
    // A holder that died without releasing gives WAIT_ABANDONED, which also grants the mutex and
    // so is let through.
    if (!turn.Valid() || WaitForSingleObject(turn.Get(), 4 * WAIT_LIMIT_MS) == WAIT_TIMEOUT)
        return false;
    HWND field = GetDlgItem(form, id);
    auto holdsAll = [&] {
        DWORD_PTR length = 0;
        return SendMessageTimeoutW(field, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, SEND_LIMIT_MS, &length) &&
               length == expectedLength;
    };
    bool pasted = PutOnClipboard(text) && PostMessageW(field, WM_PASTE, 0, 0) && WaitUntil(holdsAll, 4 * WAIT_LIMIT_MS);
    ReleaseMutex(turn.Get());
    return pasted;
}

// Equal start and end select nothing and just place the caret: after a text of 5 it is 5 to 5, so
// what is typed next is appended and replaces nothing.
bool CaretToEnd(HWND form, int id)
{
    LRESULT length = SendBounded(GetDlgItem(form, id), WM_GETTEXTLENGTH, 0, 0);
    return SelectInField(form, id, static_cast<int>(length), static_cast<int>(length));
}

FormTexts ReadForm(HWND form)
{
    return {FieldText(form, IDC_TRIGGER_NAME), FieldText(form, IDC_DESCRIPTION),
            FieldText(form, IDC_USER_COMMAND_TITLE), FieldText(form, IDC_TRIGGER_TEXT)};
}

// The same message a real button sends its parent: id in the low word, BN_CLICKED in the high
// word, the button's handle in lParam. If it were sent instead, the call would hang on a modal box
// opened by the handler until the send timed out.
void PostClick(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// A zero lParam marks a menu or accelerator command rather than one from a control; the caller's
// high word says which of the two.
void PostCommand(HWND dialog, WPARAM command)
{
    PostMessageA(dialog, WM_COMMAND, command, 0);
}

// Builds lParam as the keyboard would: repeat count 1, scan code from bit 16, Alt in bit 29. The
// KF_ values are meant for the high word, hence the shifts. For scan code 0x1C without Alt, down
// is 0x001C0001 and up is 0xC01C0001, with the bits for "was down" and "released" added.
void PostKey(HWND window, WORD virtualKey, bool altDown)
{
    DWORD scanCode = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    DWORD down = 1 | (scanCode << 16) | (altDown ? DWORD{KF_ALTDOWN} << 16 : 0);
    DWORD up = down | (DWORD{KF_REPEAT | KF_UP} << 16);
    PostMessageA(window, altDown ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, static_cast<LPARAM>(down));
    PostMessageA(window, altDown ? WM_SYSKEYUP : WM_KEYUP, virtualKey, static_cast<LPARAM>(up));
}

bool SelectInField(HWND form, int id, int start, int end)
{
    return SendToWindow(GetDlgItem(form, id), EM_SETSEL, start, end).has_value();
}

// Returns the last text read even after a time-out, so that the test's comparison can show what
// the field really held.
std::string WaitForFieldText(HWND form, int id, const std::string& expected)
{
    std::string text;
    WaitUntil([&] { return (text = FieldText(form, id)) == expected; });
    return text;
}

HWND WaitForDialogOwnedBy(const Editor& editor, HWND owner, DWORD limitMs)
{
    return WaitForDialogOwnedBy(editor.processId, owner, limitMs);
}

HWND WaitForDialogOwnedBy(DWORD processId, HWND owner, DWORD limitMs)
{
    HWND found = nullptr;
    WaitUntil([&] { return (found = FindDialog(processId, owner, true)) != nullptr; }, limitMs);
    return found;
}

// Looks once without waiting and also finds a dialog that is still hidden, which lets
// AnswerMessages notice a box before it is shown.
HWND DialogOwnedBy(const Editor& editor, HWND owner)
{
    return FindDialog(editor.processId, owner, false);
}

HWND DialogOwnedBy(DWORD processId, HWND owner)
{
    return FindDialog(processId, owner, false);
}

// Success means the window is destroyed; a dialog that stays open after the command gives false
// once the wait runs out.
bool CloseDialog(HWND dialog, int commandId)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(commandId, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, commandId)));
    return WaitUntil([&] { return !IsWindow(dialog); });
}

HWND ClickLoadAndWaitForOpenDialog(const Editor& editor)
{
    PostClick(editor.form, IDC_LOAD);
    return WaitForDialogOwnedBy(editor, editor.form);
}

bool ChooseFileInOpenDialog(HWND openDialog, const std::string& path)
{
    if (!SetWindowTextOf(GetDlgItem(openDialog, OPEN_DIALOG_FILE_NAME), path))
        return false;
    return CloseDialog(openDialog, IDOK);
}

// Confirming a folder makes the dialog enter it and stay open, so the sign of success is the
// look-in field showing folderName, not the dialog closing.
bool BrowseInOpenDialog(HWND openDialog, const std::string& folder, const std::string& folderName)
{
    if (!SetWindowTextOf(GetDlgItem(openDialog, OPEN_DIALOG_FILE_NAME), folder))
        return false;
    PostClick(openDialog, IDOK);
    return WaitUntil([&] { return WindowText(GetDlgItem(openDialog, OPEN_DIALOG_LOOK_IN)) == folderName; });
}

// A posted EM_SETMODIFY marks the point: once the field reports it, every
// message posted before it has been handled. The flag is used by nothing else.
bool Settle(const Editor& editor)
{
    HWND marker = GetDlgItem(editor.form, IDC_TRIGGER_NAME);
    // Sent, so it takes effect before the marker is posted; a flag left set by an earlier Settle
    // would end the wait at once.
    SendBounded(marker, EM_SETMODIFY, FALSE, 0);
    if (!PostMessageA(marker, EM_SETMODIFY, TRUE, 0))
        return false;
    return WaitUntil([&] { return SendBounded(marker, EM_GETMODIFY, 0, 0) != 0; });
}

std::ostream& operator<<(std::ostream& out, const MessageBoxContent& box)
{
    return out << "{text \"" << box.text << "\", caption \"" << box.caption << "\", buttons \"" << box.buttons << "\", "
               << (box.showsIcon ? "with icon" : "no icon") << ", "
               << (box.ownedByForm ? "owned by the form" : "NOT owned by the form") << "}";
}

MessageBoxContent EditorMessage(const std::string& text, const std::string& caption)
{
    return {text, caption, "OK", false, true};
}

std::vector<MessageBoxContent> AnswerMessages(const Editor& editor)
{
    std::vector<MessageBoxContent> seen;
    for (;;) {
        // Settling comes before looking: with the posted click handled, finding no box means that
        // none is open. A modal box runs its own message loop, which still delivers the marker, so
        // an open box does not block this.
        if (!Settle(editor))
            return seen;
        HWND box = DialogOwnedBy(editor, editor.form);
        if (!box)
            return seen;
        if (!WaitUntil([&] { return IsWindowVisible(box) != FALSE; }))
            return seen;
        seen.push_back(ReadMessageBox(box, editor.form));
        if (!CloseDialog(box, IDOK)) {
            // This entry makes the test's comparison fail instead of passing on the box already
            // read, and returning avoids reading the same box again and again.
            seen.push_back({"(message box did not close)", "", "", false, false});
            return seen;
        }
    }
}

std::vector<MessageBoxContent> ClickAndAnswer(const Editor& editor, int buttonId)
{
    PostClick(editor.form, buttonId);
    return AnswerMessages(editor);
}
