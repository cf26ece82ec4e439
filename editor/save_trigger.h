// "Save", behind the form's button: runs to completion inside the click and
// talks to the user only through message boxes owned by the form.
#pragma once

#include <windows.h>

// Checks the fields and writes them as the file <name>.trig in the current
// directory, replacing one of that name.
void SaveTrigger(HWND form);
