// Finding a trigger by command id. A walk of the list costs a pointer chase
// per trigger, which with a thousand triggers took several times as long as
// building and sending the reply itself; so once the list is filled, an
// array of (command id, record) sorted by id is built and searched instead.
// The result is the same as the walk's: the first record in list order that
// has the id. Without the array (it could not be allocated) the walk is used.
#pragma once

#include "trigger_list.h"

// Builds the array for the list as it is now. Call once the list is filled.
void BuildTriggerIndex(const TriggerList& list);

// The first record of the list with commandId, or null.
const TriggerRecord* FindTrigger(const TriggerList& list, int32_t commandId);

// Frees the array; call before the records go away.
void ReleaseTriggerIndex();
