// The platform's side of the listing (trigger_folder_listing_win32.cpp): the hook
// that lets a test cut a listing short.
#pragma once

#include <windows.h>

// The step from one entry of a listing to the next: FindNextFileW. A test
// puts a failing one in its place to see a listing cut short, which the
// file system gives no way to cause at will.
using TriggerFindNextFunction = BOOL(WINAPI*)(HANDLE listing, WIN32_FIND_DATAW* found);
extern TriggerFindNextFunction triggerFindNext;
