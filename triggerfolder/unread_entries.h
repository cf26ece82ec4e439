// Why the plug-in does not read an entry the operator may mean as a trigger.
// Needs no Windows.
#pragma once

#include <string>
#include <string_view>

enum class UnreadPlace {
    HubFolder,    // the hub's folder, where the editor saves when double-clicked
    ToolsFolder,  // beside trigtool.exe
};

// Whether the name holds ".trig" (in any case) but does not end with it:
// "rules.trig.txt", which Explorer shows as "rules.trig".
bool IsMisnamedTrigger(std::string_view name);

// Whether a name is taken in the folder (in any case, as Windows compares
// names).
using NameTaken = bool (*)(std::string_view name, const void* context);

// wanted when it is free, else the first free of "stem-2.ext", "stem-3.ext"...
std::string FreeName(std::string_view wanted, NameTaken taken, const void* context);

// For such a name, with the rename it needs: never to a name taken already.
std::string MisnamedTriggerText(std::string_view name, NameTaken taken, const void* context);

// For a sub-folder of the trigger folder shown as folder.
std::string SubFolderText(std::string_view folder);

// For a sub-folder named as a folder of the plug-in's own trigger folder
// triggerFolder (".\\Plugins\\Lumbrels\\"), whose trigger folder would be
// path: the folder checked is likely one above the trigger folder
// ("trigtool check Plugins", "trigtool check ." in the hub's folder), where
// moving the triggers up breaks them.
std::string TriggerFolderBelowText(std::string_view triggerFolder, std::string_view path);

// Whether folder (a path with its final backslash) lies below a trigger
// folder, that is inside a folder whose path ends with triggerFolder
// ("Plugins\\Lumbrels\\", in any case): that trigger folder's path, from the
// start of folder, goes into above.
bool BelowTriggerFolder(std::string_view folder, std::string_view triggerFolder, std::string& above);

// For a name write was given that does not end in ".trig", with a free
// name that does.
std::string NotTriggerNameText(std::string_view name, NameTaken taken, const void* context);

// For a trigger written into a sub-folder of the trigger folder shown as
// folder.
std::string InSubFolderText(std::string_view folder);

// For a "*.trig" file outside the trigger folder.
std::string TriggerElsewhereText(UnreadPlace place);
