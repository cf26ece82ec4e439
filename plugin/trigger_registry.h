// The triggers loaded from the trigger folder and their registrations with
// the host. Filled once inside InitPlugin, emptied once inside UnloadPlugin,
// only read in between (so handler calls from several threads are safe).
#pragma once

#include "trigger_file.h"

#include <cstdint>
#include <string>

struct TriggerRecord {
    TriggerHeader header;  // as read; name is the command word handed to the host
    int32_t commandId;
    int32_t userCommandId;  // NO_REGISTRATION when the trigger has no menu title
    int32_t helpId;
    std::string helpText;         // handed to the host until UnregisterHelpString
    std::string userCommandText;  // handed to the host until UnregisterUserCommand; empty when none
    std::string body;             // the reply text
    TriggerRecord* next;
};

// Singly linked, in load order; owns its records. Plain pointers keep it
// plain data: nothing runs for it when the library is attached or detached.
struct TriggerList {
    TriggerRecord* head;
    TriggerRecord* tail;
};

extern TriggerList triggerList;

// Registers every "*.trig" file of the trigger folder, skipping those that
// cannot be read or that the host refuses.
void LoadAllTriggers();

// Reads and registers one file. A file that fails at any step leaves no
// registration behind and is not kept.
void LoadTrigger(const char* path);

// The handler registered with every command: sends the trigger's text to
// the calling client, as a private message when privateFlag is 1.
void __stdcall OnTriggerCommand(int32_t commandId, int32_t clientId, int32_t, int32_t, uint8_t privateFlag);

// Unregisters every trigger and frees its record; the list is left empty.
void ReleaseAllTriggers();
