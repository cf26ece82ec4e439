#include "trigger_list.h"

TriggerList triggerList;

void AppendTrigger(TriggerList& list, TriggerRecord* record)
{
    record->next = nullptr;
    if (list.tail)
        list.tail->next = record;
    else
        list.head = record;
    list.tail = record;
}
