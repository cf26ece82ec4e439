#include "open_steps.h"

// Save writes into the folder of the file last chosen. The dialog, not
// asked to restore the current directory, moves it there when the user
// browses into that folder, but not always when a full path is typed
// (Wine): so the move is made for every way of choosing.
std::string FolderOfChosenFile(std::string_view path, std::size_t folderLength)
{
    if (folderLength == 0 || folderLength >= path.size())
        return std::string();
    return std::string(path.substr(0, folderLength));
}

LoadedFields FieldsOfTrigger(const TriggerFile& trigger)
{
    return LoadedFields{std::string(TriggerFieldText(trigger.header.name)),
                        std::string(TriggerFieldText(trigger.header.description)),
                        std::string(TriggerFieldText(trigger.header.userCommandTitle))};
}
