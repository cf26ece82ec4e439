// Loading every trigger of the trigger folder, in the listing's order: the
// registry's one use of the platform's folder listing, so that the registry
// itself is plain code.
#include "trigger_folder_load.h"

#include "trigger_folder.h"
#include "trigger_index.h"
#include "trigger_list.h"
#include "trigger_registry.h"

namespace {

// Every entry of the listing that has a path is handed to LoadTrigger, in
// listing order; the listing says why the others have none.
void LoadListedEntry(const TriggerFolderEntry& entry, void*)
{
    if (entry.path)
        LoadTrigger(entry.path);
}

}  // namespace

void LoadAllTriggers()
{
    ReleaseTriggerIndex();
    triggerList = TriggerList{};
    ListTriggerFolder(TRIGGER_FOLDER_WIDE, LoadListedEntry, nullptr);
    BuildTriggerIndex(triggerList);
}
