#include "trigger_folder_check.h"

#include <map>
#include <set>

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

struct NotListedState {
    FolderCheck* check;
    std::set<std::string> listed;  // the names "*.trig" gave, as shown
    std::string shownFolder;
};

// Whether name is the last part of the plug-in's folder ("Lumbrels"), in
// any case.
bool IsNamedAsTheTriggerFolder(const wchar_t* name)
{
    std::wstring_view folder(TRIGGER_FOLDER_WIDE);
    folder.remove_suffix(1);  // its final backslash
    std::wstring_view last = folder.substr(folder.rfind(L'\\') + 1);
    return CompareStringOrdinal(name, -1, last.data(), static_cast<int>(last.size()), TRUE) == CSTR_EQUAL;
}

void LookForUnlisted(const TriggerFolderEntry& entry, void* context)
{
    NotListedState& state = *static_cast<NotListedState*>(context);
    std::string file = EntryNameText(entry.name);
    if (file == "." || file == ".." || state.listed.count(file) != 0)
        return;
    if ((entry.attributes & FILE_ATTRIBUTE_DIRECTORY) && IsNamedAsTheTriggerFolder(entry.name))
        state.check->unread.push_back({file, TriggerFolderBelowText(state.shownFolder + file)});
    else if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
        state.check->unread.push_back({file, SubFolderText(state.shownFolder)});
    else if (IsMisnamedTrigger(file))
        state.check->unread.push_back({file, MisnamedTriggerText(file)});
}

struct ElsewhereState {
    FolderCheck* check;
    std::string_view shownFolder;
    UnreadPlace place;
};

void NoteElsewhere(const TriggerFolderEntry& entry, void* context)
{
    ElsewhereState& state = *static_cast<ElsewhereState*>(context);
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY)
        return;
    state.check->unread.push_back(
        {std::string(state.shownFolder) + EntryNameText(entry.name), TriggerElsewhereText(state.place)});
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

void AddEntriesNotListed(const wchar_t* folder, FolderCheck& check)
{
    std::string shownFolder = EntryNameText(*folder ? folder : L".\\");
    if (shownFolder.back() != '\\' && shownFolder.back() != '/' && shownFolder.back() != ':')
        shownFolder += '\\';
    NotListedState state{&check, {}, shownFolder};
    for (const CheckedEntry& entry : check.entries)
        state.listed.insert(entry.file);
    ListEveryFolderEntry(folder, LookForUnlisted, &state);
}

void AddTriggersElsewhere(const wchar_t* folder, std::string_view shownFolder, UnreadPlace place, FolderCheck& check)
{
    ElsewhereState state{&check, shownFolder, place};
    ListTriggerFolder(folder, NoteElsewhere, &state);
}

FolderCounts CountFolder(const FolderCheck& check)
{
    FolderCounts counts;
    for (const CheckedEntry& entry : check.entries) {
        if (entry.verdict != TriggerVerdict::Loads)
            ++counts.skipped;
        else if (entry.refusal == CommandWordRefusal::None)
            ++counts.answering;
        else
            ++counts.refused;
        for (const TriggerWarningNote& note : entry.warnings)
            ++(IsWarning(note.kind) ? counts.warnings : counts.notes);
    }
    counts.warnings += check.unread.size();
    return counts;
}
