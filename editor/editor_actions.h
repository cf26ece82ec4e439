// What the form's two buttons do. Both run to completion inside the click and
// talk to the user only through message boxes owned by the form.
#pragma once

#include <windows.h>

// "Save": checks the fields and writes them as the file <name>.trig in the
// current directory, replacing one of that name.
void SaveTrigger(HWND form);

// "Load": lets the user pick a trigger file and puts its four texts into the
// fields; a file that cannot be read changes nothing and shows nothing.
void OpenTrigger(HWND form);
