// The triggers loaded from the trigger folder, in load order. Filled once
// inside InitPlugin, emptied once inside UnloadPlugin, only read in between
// (so handler calls from several threads are safe).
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

// Puts record at the end of list, which then owns it.
void AppendTrigger(TriggerList& list, TriggerRecord* record);
