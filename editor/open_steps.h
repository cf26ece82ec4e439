// What Load makes of the file the user chose: the folder Save writes into
// from then on, and the four fields' texts. The dialog and the window calls
// are open_trigger_win32.cpp's. Needs no Windows, and allocates nothing: Load
// runs in the form's window procedure, which no exception may leave.
#pragma once

#include "trigger_file.h"

#include <cstddef>
#include <string_view>

// How many bytes of the chosen path name the folder to move into, with its
// last separator (folderLength, as the open-file dialog tells it); 0 when
// there is none.
std::size_t FolderOfChosenFile(std::string_view path, std::size_t folderLength);

// The three one-line fields' texts, NUL-ended, each ending where its header
// field's text ends (a field may fill all 256 bytes with no NUL); the text
// field takes the trigger's body as it is.
struct LoadedFields {
    char name[TRIGGER_FIELD_SIZE];
    char description[TRIGGER_FIELD_SIZE];
    char title[TRIGGER_FIELD_SIZE];
};

LoadedFields FieldsOfTrigger(const TriggerFile& trigger);
