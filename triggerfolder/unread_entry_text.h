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

// For such a name.
std::string MisnamedTriggerText(std::string_view name);

// For a sub-folder of the trigger folder shown as folder.
std::string SubFolderText(std::string_view folder);

// For a sub-folder named as a folder of the plug-in's own trigger folder
// triggerFolder (".\\Plugins\\Lumbrels\\"), whose trigger folder would be
// path: the folder checked is likely one above the trigger folder
// ("trigtool check Plugins", "trigtool check ." in the hub's folder), where
// moving the triggers up breaks them.
std::string TriggerFolderBelowText(std::string_view triggerFolder, std::string_view path);

// For a "*.trig" file outside the trigger folder.
std::string TriggerElsewhereText(UnreadPlace place);
