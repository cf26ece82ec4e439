// What changed in the trigger folder between two reads of it, by file and
// command word, for the log of a reload.
#pragma once

#include "folder_findings.h"

#include <cstdint>
#include <string>
#include <vector>

// One "*.trig" entry as check read it: enough to tell it changed.
struct KnownTrigger {
    std::string file;
    bool loads = false;
    std::string word;     // when it loads
    uint64_t digest = 0;  // of its head and text, when it loads
    uint64_t size = 0;
    std::string reason;  // why it is skipped, when it is
};
using KnownTriggers = std::vector<KnownTrigger>;

// The folder's entries as check read them, in its order.
KnownTriggers KnownTriggersOf(const std::vector<CheckedEntry>& entries);

// One line per entry added, changed or removed between before and after:
// "added: cafe.trig (!cafe)", "changed: rules.trig (!rules, was !regeln)",
// "removed: old.trig (!old)"; an entry the plug-in skips is "(skipped)".
// The entries of after in its order, then those removed in before's.
std::vector<std::string> FolderChangeLines(const KnownTriggers& before, const KnownTriggers& after);
