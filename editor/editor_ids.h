// Resource ids of the editor's form, shared by the dialog template and the code.
#pragma once

#define IDD_EDITOR_FORM 100

#define IDC_TRIGGER_NAME 1001
#define IDC_DESCRIPTION 1002
#define IDC_USER_COMMAND_TITLE 1003
#define IDC_TRIGGER_TEXT 1004
#define IDC_LOAD 1005
#define IDC_SAVE 1006
