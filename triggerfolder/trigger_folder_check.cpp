#include "trigger_folder_check.h"

#include <map>

namespace {

struct CheckState {
    FolderCheck* check;
    std::map<std::string, std::size_t> firstWithWord;  // command word -> entry
};

void CheckEntry(const TriggerFolderEntry& entry, void* context)
{
    CheckState& state = *static_cast<CheckState*>(context);
    TriggerFile file;
    CheckedEntry checked = CheckListedEntry(entry, file);
    if (checked.verdict != TriggerVerdict::Loads) {
        state.check->entries.push_back(std::move(checked));
        return;
    }
    auto [first, isFirst] = state.firstWithWord.emplace(checked.word, state.check->entries.size());
    checked.refusal = CommandWordRefusalOf(checked.word, !isFirst);
    if (!isFirst)
        checked.warnings.push_back(DuplicateWordNote(checked.word, state.check->entries[first->second].file));
    state.check->entries.push_back(std::move(checked));
}

}  // namespace

CheckedEntry CheckListedEntry(const TriggerFolderEntry& entry, TriggerFile& file)
{
    CheckedEntry checked;
    checked.file = EntryNameText(entry.name);
    TriggerEntryCheck verdict = CheckTriggerEntry(entry, file);
    checked.verdict = verdict.verdict;
    if (verdict.verdict != TriggerVerdict::Loads) {
        checked.reason = SkipReasonText(entry, verdict);
        return checked;
    }
    checked.word = TriggerFieldText(file.header.name);
    checked.description = TriggerFieldText(file.header.description);
    checked.title = TriggerFieldText(file.header.userCommandTitle);
    checked.textSize = file.body.size();
    checked.refusal = CommandWordRefusalOf(checked.word, false);
    checked.warnings = TriggerWarnings(entry, file);
    return checked;
}

FolderCheck CheckTriggerFolder(const wchar_t* folder)
{
    FolderCheck check;
    CheckState state{&check, {}};
    check.listing = ListTriggerFolder(folder, CheckEntry, &state);
    return check;
}

std::size_t CountLoading(const FolderCheck& check)
{
    std::size_t loading = 0;
    for (const CheckedEntry& entry : check.entries)
        loading += entry.verdict == TriggerVerdict::Loads;
    return loading;
}

std::size_t CountWarnings(const FolderCheck& check)
{
    std::size_t warnings = 0;
    for (const CheckedEntry& entry : check.entries)
        warnings += entry.warnings.size();
    return warnings;
}
