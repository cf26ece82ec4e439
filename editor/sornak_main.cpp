// Sornak: one modal form in which a hub operator writes, saves and loads triggers.
#include "editor_dialog.h"
#include "editor_ids.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Registers the version 6 controls that the manifest asks for.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    // A form of wide windows: what is typed or pasted reaches the fields as
    // it is, not already forced into the 8-bit code page on its way in.
    if (DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_EDITOR_FORM), nullptr, EditorDialogProc, 0) == -1)
        return 1;  // the form could not be made
    return 0;
}
