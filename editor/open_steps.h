// What Load makes of the file the user chose: the folder Save writes into
// from then on, and the four fields' texts. The dialog and the window calls
// are open_trigger.cpp's. Needs no Windows.
#pragma once

#include "trigger_file.h"

#include <cstddef>
#include <string>
#include <string_view>

// The folder part of the chosen path, folderLength bytes long with its
// last separator (as the open-file dialog tells it); empty when there is
// none to move into.
std::string FolderOfChosenFile(std::string_view path, std::size_t folderLength);

// The three one-line fields' texts, each ending where its header field's
// text ends (a field may fill all 256 bytes with no NUL); the text field
// takes the trigger's body as it is.
struct LoadedFields {
    std::string name, description, title;
};

LoadedFields FieldsOfTrigger(const TriggerFile& trigger);
