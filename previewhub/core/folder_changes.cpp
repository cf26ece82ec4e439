/*
 * Compares two readings of the trigger folder by file name and words the differences for the log.
 * KnownTriggersOf reduces check's entries to what the comparison needs. FolderChangeLines then
 * takes each later entry out of an index of the earlier ones, and what remains there was removed.
 */
#include "folder_changes.h"

#include "shown_text.h"

#include <map>
#include <string_view>

namespace {

std::string WordText(const KnownTrigger& trigger)
{
    if (!trigger.loads)
        return "skipped";
    std::string text(1, '!');
    text += ShownText(trigger.word);
    return text;
}

bool Differ(const KnownTrigger& a, const KnownTrigger& b)
{
    return a.loads != b.loads || a.word != b.word || a.digest != b.digest || a.size != b.size || a.reason != b.reason;
}

std::string Line(std::string_view what, const KnownTrigger& trigger, std::string_view was = {})
{
    std::string line(what);
    line += ": ";
    line += trigger.file;
    line += " (";
    line += WordText(trigger);
    if (!was.empty()) {
        line += ", was ";
        line += was;
    }
    line += ')';
    return line;
}

}  // namespace

KnownTriggers KnownTriggersOf(const std::vector<CheckedEntry>& entries)
{
    KnownTriggers known;
    known.reserve(entries.size());
    for (const CheckedEntry& entry : entries) {
        const bool loads = entry.verdict == TriggerVerdict::Loads;
        // Fields that do not go with the verdict are blanked, so that Differ does not report a
        // change in, say, the word of an entry that is skipped both times.
        known.push_back({entry.file, loads, loads ? entry.word : std::string(), loads ? entry.digest : 0, entry.size,
                         loads ? std::string() : entry.reason});
    }
    return known;
}

std::vector<std::string> FolderChangeLines(const KnownTriggers& before, const KnownTriggers& after)
{
    // The keys and pointers refer into before, which must stay as it is while the map is used.
    std::map<std::string_view, const KnownTrigger*> earlier;
    for (const KnownTrigger& trigger : before)
        earlier.emplace(trigger.file, &trigger);
    std::vector<std::string> lines;
    for (const KnownTrigger& trigger : after) {
        auto found = earlier.find(trigger.file);
        if (found == earlier.end()) {
            lines.push_back(Line("added", trigger));
            continue;
        }
        const KnownTrigger& was = *found->second;
        earlier.erase(found);
        if (!Differ(was, trigger))
            continue;
        const std::string wasWord = WordText(was);
        // The old word is given only when it reads differently: an edited text gives "(!rules)", a
        // file that was skipped and now loads "(!rules, was skipped)".
        lines.push_back(Line("changed", trigger, wasWord != WordText(trigger) ? wasWord : std::string()));
    }
    // Walks before and not the map, whose order is by name, to keep the order of the earlier
    // reading.
    for (const KnownTrigger& trigger : before)
        if (earlier.count(trigger.file) != 0)
            lines.push_back(Line("removed", trigger));
    return lines;
}
