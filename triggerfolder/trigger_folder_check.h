// Every entry of a trigger folder as the plug-in meets it: whether it loads
// and, if not, why; for one that loads, its texts and what an operator
// should know about it. Shared by trigtool's check and show and the preview
// hub.
#pragma once

#include "command_word_rule.h"
#include "trigger_entry_check.h"

#include <cstddef>
#include <string>
#include <vector>

struct CheckedEntry {
    std::string file;  // the entry's name as shown (EntryNameText)
    TriggerVerdict verdict;
    std::string reason;  // why it is skipped; empty when it loads
    // When it loads: the header texts and the text's size.
    std::string word, description, title;
    std::size_t textSize = 0;
    // Why hubs refuse its command word, by the rule the preview hub
    // registers by: a trigger that loads and is refused never answers.
    CommandWordRefusal refusal = CommandWordRefusal::None;
    std::vector<TriggerWarningNote> warnings;
};

struct FolderCheck {
    TriggerListingResult listing;
    std::vector<CheckedEntry> entries;  // in the plug-in's order
};

// One listed entry as the plug-in meets it, its trigger read into file; the
// warnings and the refusal leave out DuplicateWord and Taken, which need the
// entries before it.
CheckedEntry CheckListedEntry(const TriggerFolderEntry& entry, TriggerFile& file);

// Reads every listed entry of folder as the plug-in does. May throw
// std::bad_alloc; each trigger's text is held only while it is looked at.
FolderCheck CheckTriggerFolder(const wchar_t* folder);

// The counts for the summary line.
std::size_t CountLoading(const FolderCheck& check);
std::size_t CountWarnings(const FolderCheck& check);
