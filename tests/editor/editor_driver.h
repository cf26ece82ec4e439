// Drives the real Sornak.exe from outside, the way a user would: through its
// form, its message boxes and its open-file dialog. Every wait is bounded.
#pragma once

#include "win32_handles.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// Long enough for a loaded machine running many Wine processes at once.
inline constexpr DWORD WAIT_LIMIT_MS = 20000;

// A running editor and its form. The process is ended, if it still runs,
// when this is dropped.
struct Editor {
    UniqueHandle job;
    UniqueHandle process;
    DWORD processId = 0;
    DWORD threadId = 0;
    HWND form = nullptr;

    Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;
    ~Editor();
};

// Polls until condition holds, for at most limitMs; false on time-out. For
// every state that settles a moment after the action that causes it (focus
// and activation under a window manager among them).
bool WaitUntil(const std::function<bool()>& condition, DWORD limitMs = WAIT_LIMIT_MS);

// Sornak.exe as built, copied beside the test program.
std::string SornakPath();

// Starts the editor with the given current directory and waits for its form.
bool StartEditor(const std::string& currentDirectory, Editor& editor);
// The same for another program that shows the editor's form (the
// benchmark's floor), commandLine as CreateProcess takes it.
bool StartProgramWithForm(const std::string& commandLine, const std::string& currentDirectory, Editor& editor);
// Waits for the process to end; false on time-out.
bool WaitForEditorExit(Editor& editor, DWORD& exitCode);

// SendMessage to a window of the editor that gives up instead of hanging the
// test on a stuck editor: no value on time-out.
std::optional<LRESULT> SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The form's four fields as the user sees them.
struct FormTexts {
    std::string name;
    std::string description;
    std::string title;
    std::string text;
    bool operator==(const FormTexts&) const = default;
};
std::ostream& operator<<(std::ostream& out, const FormTexts& texts);

// Edit fields of another process: WM_GETTEXT and WM_SETTEXT cross the
// process boundary, the window's own text functions do not.
std::string WindowText(HWND window);
bool SetWindowTextOf(HWND window, const std::string& text);
std::string FieldText(HWND form, int id);
bool SetFieldText(HWND form, int id, const std::string& text);
bool FillForm(HWND form, const FormTexts& texts);
FormTexts ReadForm(HWND form);

// The same for wide text, as the user sees it in the form (the form's
// windows are wide): what characters outside the 8-bit code page need.
std::wstring WideFieldText(HWND form, int id);
bool SetWideFieldText(HWND form, int id, const std::wstring& text);
// A character typed into the window, as the keyboard's translation posts it.
void PostTypedCharacter(HWND window, wchar_t character);
// Puts text on the clipboard as Unicode text, owned by this process.
bool PutOnClipboard(const std::wstring& text);
// Puts text on the clipboard as Unicode text, pastes it into the field at
// its caret (WM_PASTE, handled in the editor's own process), and waits
// until the field holds expectedLength characters. The clipboard is one for
// the whole desktop: test programs running at once take turns with it.
bool PasteIntoField(HWND form, int id, const std::wstring& text, std::size_t expectedLength);
// The caret at the end of the field's text.
bool CaretToEnd(HWND form, int id);

// A button's click notification as the button itself sends it. Posted, since
// the click may open a modal window with its own message loop.
void PostClick(HWND dialog, int id);
// A WM_COMMAND with exactly this value, as a menu, an accelerator or the
// dialog manager (IDOK, IDCANCEL) would send it.
void PostCommand(HWND dialog, WPARAM command);
// A key pressed and released in the window, as the keyboard delivers it;
// altDown for a key pressed with Alt.
void PostKey(HWND window, WORD virtualKey, bool altDown = false);
// Puts the caret (or a selection) into a field.
bool SelectInField(HWND form, int id, int start, int end);
// Waits until the field holds the text; returns what it holds in the end.
std::string WaitForFieldText(HWND form, int id, const std::string& expected);

// The first visible dialog (class #32770) of the editor owned by owner, or
// null when none appears in time.
HWND WaitForDialogOwnedBy(const Editor& editor, HWND owner, DWORD limitMs = WAIT_LIMIT_MS);
// The same for a dialog of any process, this one among them.
HWND WaitForDialogOwnedBy(DWORD processId, HWND owner, DWORD limitMs = WAIT_LIMIT_MS);
// Any dialog of the editor owned by owner, visible or not, right now.
HWND DialogOwnedBy(const Editor& editor, HWND owner);
HWND DialogOwnedBy(DWORD processId, HWND owner);
// Sends a command to a dialog and waits until the dialog is gone.
bool CloseDialog(HWND dialog, int commandId);

// The open-file dialog's file-name box (cmb13, a combo box with an edit).
inline constexpr int OPEN_DIALOG_FILE_NAME = 0x47C;
inline constexpr int OPEN_DIALOG_FILE_TYPES = 0x470;  // cmb1
inline constexpr int OPEN_DIALOG_READ_ONLY = 0x410;   // chx1
inline constexpr int OPEN_DIALOG_LOOK_IN = 0x471;     // cmb2
// Clicks "Load" and waits for the open-file dialog it shows.
HWND ClickLoadAndWaitForOpenDialog(const Editor& editor);
// Types a path into the open-file dialog, confirms it, and waits until the
// dialog is gone.
bool ChooseFileInOpenDialog(HWND openDialog, const std::string& path);
// Types a folder's path into the open-file dialog and confirms it, as a user
// goes into a folder; waits until "Look in" shows folderName.
bool BrowseInOpenDialog(HWND openDialog, const std::string& folder, const std::string& folderName);

// Returns once the form's thread has handled every message posted before
// this call (whichever message loop runs it); false on time-out.
bool Settle(const Editor& editor);

struct MessageBoxContent {
    std::string text;
    std::string caption;
    std::string buttons;  // texts of the visible buttons, " | " between them
    bool showsIcon = false;
    bool ownedByForm = false;
    bool operator==(const MessageBoxContent&) const = default;
};
std::ostream& operator<<(std::ostream& out, const MessageBoxContent& box);

// A message box as the editor shows all of its messages: OK only, no icon,
// owned by the form.
MessageBoxContent EditorMessage(const std::string& text, const std::string& caption);

// Reads every message box the editor shows from now on, answering each with
// OK, until the form is idle with none open.
std::vector<MessageBoxContent> AnswerMessages(const Editor& editor);
// Clicks a button of the form and answers the message boxes it brings up.
std::vector<MessageBoxContent> ClickAndAnswer(const Editor& editor, int buttonId);
