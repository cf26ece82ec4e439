// Each trigger's registrations with the host: a trigger file read and
// registered, and every trigger unregistered and freed.
#pragma once

// Reads and registers one file. A file that fails at any step leaves no
// registration behind and is not kept.
void LoadTrigger(const char* path);

// Unregisters every trigger and frees its record; the list is left empty.
void ReleaseAllTriggers();
