// The command each finding about a folder's entries ends with, where one
// mends it: "run: COMMAND", a line a Command Prompt in the folder where the
// finding is shown takes as it stands, with the trigger's own values and the
// paths as they are typed there. Run, it mends the finding and adds none (a
// command word it proposes is one no other trigger there has, a file name
// one no other file has). A finding no command can mend, or whose values
// cannot be typed safely, keeps its words. Needs no Windows.
#pragma once

#include "folder_findings.h"
#include "unread_entries.h"

#include <string>
#include <string_view>
#include <vector>

// Where the findings are shown: the folder checked as typed there, with its
// final backslash (empty for the current one), and the names it holds.
struct FixPlace {
    std::string_view folder;
    NameTaken taken;
    const void* context;
};

// Puts the command into each finding of entries (in the plug-in's order)
// that one mends: their warnings, and the reasons of the skipped ones that
// are texts or no triggers at all.
void AddFixCommands(std::vector<CheckedEntry>& entries, const FixPlace& place);

// The command that gives the trigger entry (as checked at place) the
// command word word instead of its own, under the file name the editor
// would give it when no other file has it (the old file deleted); empty
// when its names cannot be typed safely.
std::string NewWordCommand(const CheckedEntry& entry, std::string_view word, const FixPlace& place);

// A command word no trigger of entries but skip has and none of proposed,
// made of wanted: wanted itself, or "wanted-2", "wanted-3"...
std::string FreeWord(const std::vector<CheckedEntry>& entries, std::string_view wanted, const CheckedEntry* skip,
                     const std::vector<std::string>& proposed = {});

// A path as a command's argument: folder and name; empty when it cannot be
// typed safely.
std::string PathArgument(std::string_view folder, std::string_view name);
