// Keys and close requests: Enter in the text field, Enter and Escape in the
// rest of the form, and every way of closing it.
#include "editor_ids.h"
#include "editor_test_support.h"

#include <gtest/gtest.h>

namespace {

using EditorKeys = EditorTest;

const FormTexts RULES = {"rules", "Shows the rules", "Hub rules", "Be nice."};

TEST_F(EditorKeys, EnterInTheTextFieldAddsALineBreak)
{
    ASSERT_TRUE(SetFieldText(editor.form, IDC_TRIGGER_TEXT, "abcd"));
    ASSERT_TRUE(SelectInField(editor.form, IDC_TRIGGER_TEXT, 2, 2));
    PostKey(GetDlgItem(editor.form, IDC_TRIGGER_TEXT), VK_RETURN);
    EXPECT_EQ(WaitForFieldText(editor.form, IDC_TRIGGER_TEXT, "ab\r\ncd"), "ab\r\ncd");
    ASSERT_TRUE(Settle(editor));
    EXPECT_TRUE(IsWindowVisible(editor.form));
    EXPECT_EQ(ListDirectory("."), "") << "Enter does not save";
}

TEST_F(EditorKeys, EnterEscapeAndOtherCommandsLeaveTheFormOpen)
{
    // A complete trigger in the form: had any of these run "Save", a file
    // would appear; had one run "Load", a dialog would.
    ASSERT_TRUE(FillForm(editor.form, RULES));
    for (int id : {IDC_TRIGGER_NAME, IDC_DESCRIPTION, IDC_USER_COMMAND_TITLE}) {
        PostKey(GetDlgItem(editor.form, id), VK_RETURN);
        PostKey(GetDlgItem(editor.form, id), VK_ESCAPE);
    }
    // What the dialog manager sends for the two keys, and the buttons' ids
    // arriving with a notification code other than a click.
    for (WPARAM command : {WPARAM{IDOK}, WPARAM{IDCANCEL}, MAKEWPARAM(IDC_SAVE, 1), MAKEWPARAM(IDC_LOAD, 1),
                           MAKEWPARAM(IDC_SAVE, BN_SETFOCUS), MAKEWPARAM(IDC_LOAD, BN_DOUBLECLICKED)})
        PostCommand(editor.form, command);

    ASSERT_TRUE(Settle(editor));
    EXPECT_EQ(WaitForSingleObject(editor.process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the editor ended";
    EXPECT_TRUE(IsWindowVisible(editor.form));
    EXPECT_EQ(DialogOwnedBy(editor, editor.form), nullptr) << "a message box or dialog came up";
    EXPECT_EQ(ReadForm(editor.form), RULES);
    EXPECT_EQ(ListDirectory("."), "") << "nothing saved";
}

// Every close request ends the editor at once with exit code 0, without
// asking and without saving what the form holds.
TEST(EditorClose, EveryCloseRequestEndsTheEditorAtOnceWithExitCode0)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    struct Case {
        const char* request;
        void (*send)(HWND form);
    };
    const Case cases[] = {
        {"WM_CLOSE", [](HWND form) { PostMessageA(form, WM_CLOSE, 0, 0); }},
        {"close command of the system menu", [](HWND form) { PostMessageA(form, WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Alt+F4", [](HWND form) { PostKey(GetDlgItem(form, IDC_TRIGGER_NAME), VK_F4, true); }},
        // The multi-line edit field turns Escape into a close request of its
        // own (Windows and Wine alike); it is not a command.
        {"Escape in the text field", [](HWND form) { PostKey(GetDlgItem(form, IDC_TRIGGER_TEXT), VK_ESCAPE); }},
    };
    for (const Case& c : cases) {
        Editor editor;
        ASSERT_TRUE(StartEditor(scratch.Path(), editor)) << c.request;
        ASSERT_TRUE(FillForm(editor.form, RULES)) << c.request;
        c.send(editor.form);
        DWORD exitCode = 12345;
        EXPECT_TRUE(WaitForEditorExit(editor, exitCode)) << c.request << ": the editor is still running";
        EXPECT_EQ(exitCode, 0u) << c.request;
        EXPECT_EQ(ListDirectory("."), "") << c.request << ": nothing saved";
    }
}

}  // namespace
