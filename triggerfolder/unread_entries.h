// Why the plug-in does not read an entry the operator may mean as a trigger.
// Needs no Windows.
#pragma once

#include <optional>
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

// The name such a name is renamed to: its name up to ".trig", or the
// first free of "stem-2.trig"... when that is taken; empty for another name.
std::string MisnamedTriggerNewName(std::string_view name, NameTaken taken, const void* context);

// For such a name, with the rename it needs: never to a name taken already;
// given the folder as typed where it is shown (with its final backslash),
// as the command that renames it.
std::string MisnamedTriggerText(std::string_view name, NameTaken taken, const void* context,
                                std::optional<std::string_view> folder = std::nullopt);

// For a sub-folder of the trigger folder shown as folder, in words.
std::string SubFolderText(std::string_view folder);
// For the sub-folder subFolder of folder (as typed, with its final
// backslash), which holds triggers: the command that moves them into
// folder, unless clash, a name of one of them, is taken there already.
std::string SubFolderText(std::string_view folder, std::string_view subFolder, std::string_view clash);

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
// name that does; given the folder as typed, as the command that renames it.
std::string NotTriggerNameText(std::string_view name, NameTaken taken, const void* context,
                               std::optional<std::string_view> folder = std::nullopt);

// For a trigger written into a sub-folder of the trigger folder shown as
// folder; given the trigger's path as typed, as the command that moves it
// there.
std::string InSubFolderText(std::string_view folder, std::optional<std::string_view> path = std::nullopt);

// For a "*.trig" file outside the trigger folder.
std::string TriggerElsewhereText(UnreadPlace place);
// The same, for the file name at path (as typed), with the command that
// moves it into the trigger folder triggerFolder (as typed), which is there
// (listed) or not yet; in words when its name is taken there.
std::string TriggerElsewhereText(UnreadPlace place, std::string_view path, std::string_view name,
                                 std::string_view triggerFolder, bool listed, NameTaken taken, const void* context);
