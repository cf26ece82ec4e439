// Sornak: one modal form in which a hub operator writes, saves and loads triggers.
#include "editor_dialog.h"
#include "editor_ids.h"

#include <commctrl.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Registers the version 6 controls that the manifest asks for.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    if (DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_EDITOR_FORM), nullptr, EditorDialogProc, 0) == -1)
        return 1;  // the form could not be made
    return 0;
}
