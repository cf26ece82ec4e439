#include "open_steps.h"

#include <cstring>

namespace {

void CopyFieldText(const char (&field)[TRIGGER_FIELD_SIZE], char (&text)[TRIGGER_FIELD_SIZE])
{
    std::string_view held = TriggerFieldText(field);
    std::memcpy(text, held.data(), held.size());
    text[held.size()] = '\0';
}

}  // namespace

// Save writes into the folder of the file last chosen. The dialog, not
// asked to restore the current directory, moves it there when the user
// browses into that folder, but not always when a full path is typed
// (Wine): so the move is made for every way of choosing.
std::size_t FolderOfChosenFile(std::string_view path, std::size_t folderLength)
{
    return folderLength < path.size() ? folderLength : 0;
}

LoadedFields FieldsOfTrigger(const TriggerFile& trigger)
{
    LoadedFields fields;
    CopyFieldText(trigger.header.name, fields.name);
    CopyFieldText(trigger.header.description, fields.description);
    CopyFieldText(trigger.header.userCommandTitle, fields.title);
    return fields;
}
