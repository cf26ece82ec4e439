// Every entry of a trigger folder as the plug-in meets it: whether it loads
// and, if not, why; for one that loads, its texts, whether hubs take its
// command word and what an operator should know about it. Shared by
// trigtool's check and show and the preview hub.
#pragma once

#include "folder_findings.h"
#include "trigger_entry_check.h"
#include "unread_entries.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

struct FolderCheck {
    TriggerListingResult listing;
    std::vector<CheckedEntry> entries;  // in the plug-in's order
    std::vector<UnreadEntry> unread;
    // Every name of the folder, in lower case, once AddEntriesNotListed has
    // listed them: what a fix must not name.
    std::set<std::string> names;
    bool namesKnown = false;
};

// One listed entry as the plug-in meets it, its trigger read into file; the
// warnings and the refusal leave out DuplicateWord and Taken, which need the
// entries before it.
CheckedEntry CheckListedEntry(const TriggerFolderEntry& entry, TriggerFile& file);

// Reads every listed entry of folder as the plug-in does. May throw
// std::bad_alloc; each trigger's text is held only while it is looked at.
FolderCheck CheckTriggerFolder(const wchar_t* folder);

// Adds the entries of the checked folder that "*.trig" leaves out but that
// look meant for the plug-in: sub-folders holding triggers, and names
// holding ".trig" that do not end with it; then gives each finding the
// command that mends it, with the paths as folder is typed.
void AddEntriesNotListed(const wchar_t* folder, FolderCheck& check);

// Adds the "*.trig" files of another folder (shown as shownFolder, empty
// for the current one), which the plug-in does not read.
void AddTriggersElsewhere(const wchar_t* folder, std::string_view shownFolder, UnreadPlace place, FolderCheck& check);

// The counts for the summary line.
FolderCounts CountFolder(const FolderCheck& check);
