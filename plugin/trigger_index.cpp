#include "trigger_index.h"

#include <algorithm>
#include <new>

namespace {

struct TriggerIndexEntry {
    int32_t commandId;
    const TriggerRecord* record;
};

// Plain data, like the list it indexes: nothing runs for it at attach or
// detach.
struct TriggerIndex {
    TriggerIndexEntry* entries;
    std::size_t count;
};

TriggerIndex triggerIndex;

bool ById(const TriggerIndexEntry& a, const TriggerIndexEntry& b)
{
    return a.commandId < b.commandId;
}

}  // namespace

void BuildTriggerIndex(const TriggerList& list)
{
    ReleaseTriggerIndex();
    std::size_t count = 0;
    for (const TriggerRecord* record = list.head; record; record = record->next)
        ++count;
    if (count == 0)
        return;
    TriggerIndexEntry* entries = new (std::nothrow) TriggerIndexEntry[count];
    if (!entries)
        return;
    std::size_t at = 0;
    for (const TriggerRecord* record = list.head; record; record = record->next)
        entries[at++] = TriggerIndexEntry{record->commandId, record};
    // Stable, so that among equal ids the first in list order comes first.
    // It falls back to sorting in place when it cannot get a buffer.
    std::stable_sort(entries, entries + count, ById);
    triggerIndex = TriggerIndex{entries, count};
}

const TriggerRecord* FindTrigger(const TriggerList& list, int32_t commandId)
{
    if (!triggerIndex.entries) {
        for (const TriggerRecord* record = list.head; record; record = record->next)
            if (record->commandId == commandId)
                return record;
        return nullptr;
    }
    const TriggerIndexEntry* begin = triggerIndex.entries;
    const TriggerIndexEntry* end = begin + triggerIndex.count;
    const TriggerIndexEntry* found = std::lower_bound(begin, end, TriggerIndexEntry{commandId, nullptr}, ById);
    if (found == end || found->commandId != commandId)
        return nullptr;
    return found->record;
}

void ReleaseTriggerIndex()
{
    delete[] triggerIndex.entries;
    triggerIndex = TriggerIndex{};
}
