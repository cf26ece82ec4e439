// "Load", behind the form's button: runs to completion inside the click.
#pragma once

#include <windows.h>

// Lets the user pick a trigger file and puts its four texts into the
// fields; a file that cannot be read changes nothing and shows nothing.
void OpenTrigger(HWND form);
