#include "trigger_folder_check.h"

#include "eight_bit_text.h"
#include "sentence_parts.h"
#include "file_attributes.h"
#include "triggerfolder_platform.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <set>
#include <string_view>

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
    std::set<std::string> names;        // every name of the folder, in lower case
    std::vector<std::string> misnamed;  // told once every name is known
};

std::string LowerCase(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool NameInSet(std::string_view name, const void* context)
{
    return static_cast<const std::set<std::string>*>(context)->count(LowerCase(name)) != 0;
}

// Whether name is one of the folders of the plug-in's trigger folder
// ("Plugins" or "Lumbrels", in any case); path is then the trigger folder
// below it, from name on ("Plugins\Lumbrels").
bool NamesAFolderOfTheTriggerFolder(const wchar_t* name, std::string& path)
{
    std::wstring_view rest(TRIGGER_FOLDER_WIDE);
    while (!rest.empty()) {
        std::size_t end = rest.find(L'\\');
        std::wstring_view part = rest.substr(0, end);
        rest.remove_prefix(end == std::wstring_view::npos ? rest.size() : end + 1);
        if (part.empty() || part == L"." || !SameEntryName(name, part.data(), static_cast<int>(part.size())))
            continue;
        path = EntryNameText(name);
        if (!rest.empty()) {
            rest.remove_suffix(1);  // the final backslash
            path += '\\';
            path += EntryNameText(std::wstring(rest).c_str());
        }
        return true;
    }
    return false;
}

void LookForUnlisted(const TriggerFolderEntry& entry, void* context)
{
    NotListedState& state = *static_cast<NotListedState*>(context);
    std::string file = EntryNameText(entry.name);
    state.names.insert(LowerCase(file));
    if (file == "." || file == ".." || state.listed.count(file) != 0)
        return;
    std::string triggerFolderPath;
    if ((entry.attributes & ATTRIBUTE_FOLDER) && NamesAFolderOfTheTriggerFolder(entry.name, triggerFolderPath))
        state.check->unread.push_back(
            {file, TriggerFolderBelowText(TRIGGER_FOLDER, state.shownFolder + triggerFolderPath)});
    else if (entry.attributes & ATTRIBUTE_FOLDER)
        state.check->unread.push_back({file, SubFolderText(state.shownFolder)});
    else if (IsMisnamedTrigger(file))
        state.misnamed.push_back(file);
}

struct ElsewhereState {
    FolderCheck* check;
    std::string_view shownFolder;
    UnreadPlace place;
};

void NoteElsewhere(const TriggerFolderEntry& entry, void* context)
{
    ElsewhereState& state = *static_cast<ElsewhereState*>(context);
    if (entry.attributes & ATTRIBUTE_FOLDER)
        return;
    state.check->unread.push_back(
        {std::string(state.shownFolder) + EntryNameText(entry.name), TriggerElsewhereText(state.place)});
}

// The fix a text saved as a trigger is told, with textName for it and
// folder before the command's paths.
void TellPlainText(CheckedEntry& entry, std::string_view folder, std::string_view textName)
{
    if (entry.verdict == TriggerVerdict::Loads)
        entry.warnings = {PlainTextNote(folder, entry.file, textName, entry.plainTextUtf8)};
    else
        entry.reason = Joined(
            {ShorterThanHeadText(entry.size), ": ", PlainTextText(folder, entry.file, textName, entry.plainTextUtf8)});
}

// FNV-1a over the head and the text: two reads of a trigger that differ in
// any byte differ here, but for a chance of one in 2^64.
uint64_t TriggerDigest(const TriggerFile& file)
{
    uint64_t digest = 14695981039346656037ull;
    auto add = [&digest](std::string_view bytes) {
        for (unsigned char byte : bytes)
            digest = (digest ^ byte) * 1099511628211ull;
    };
    add(std::string_view(reinterpret_cast<const char*>(&file.header), sizeof file.header));
    add(file.body);
    return digest;
}

// "notes.txt" for notes.trig, until the folder's names are known.
std::string TextName(const std::string& file)
{
    return file.substr(0, file.rfind('.')) + ".txt";
}

}  // namespace

CheckedEntry CheckListedEntry(const TriggerFolderEntry& entry, TriggerFile& file)
{
    CheckedEntry checked;
    checked.file = EntryNameText(entry.name);
    TriggerEntryCheck verdict = CheckTriggerEntry(entry, file);
    checked.verdict = verdict.verdict;
    if (verdict.verdict != TriggerVerdict::Loads) {
        checked.size = verdict.size;
        checked.plainText = verdict.plainText;
        if (checked.plainText)
            TellPlainText(checked, "", TextName(checked.file));
        else
            checked.reason = SkipReasonText(entry, verdict);
        return checked;
    }
    checked.word = TriggerFieldText(file.header.name);
    checked.description = TriggerFieldText(file.header.description);
    checked.title = TriggerFieldText(file.header.userCommandTitle);
    checked.textSize = file.body.size();
    checked.size = TRIGGER_HEADER_SIZE + file.body.size();
    checked.digest = TriggerDigest(file);
    checked.refusal = CommandWordRefusalOf(checked.word, false);
    // A text saved under a trigger's name reads as a command word of its
    // first 256 bytes and a run of warnings about them: it is told as what
    // it is instead.
    std::string_view head(reinterpret_cast<const char*>(&file.header), sizeof file.header);
    checked.plainText = LooksLikePlainText(head);
    // Without a mark, write takes a UTF-8 text byte for byte unless told.
    Utf8Character first{};
    checked.plainTextUtf8 =
        checked.plainText && !head.starts_with("\xef\xbb\xbf") && LooksLikeUtf8(Joined({head, file.body}), first);
    if (checked.plainText)
        TellPlainText(checked, "", TextName(checked.file));
    else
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
    NotListedState state{&check, {}, shownFolder, {}, {}};
    for (const CheckedEntry& entry : check.entries)
        state.listed.insert(entry.file);
    ListEveryFolderEntry(folder, LookForUnlisted, &state);
    for (const std::string& file : state.misnamed)
        check.unread.push_back({file, MisnamedTriggerText(file, NameInSet, &state.names)});
    // A rename proposes a name the folder does not hold.
    for (CheckedEntry& entry : check.entries)
        if (entry.plainText)
            TellPlainText(entry, shownFolder, FreeName(TextName(entry.file), NameInSet, &state.names));
}

void AddTriggersElsewhere(const wchar_t* folder, std::string_view shownFolder, UnreadPlace place, FolderCheck& check)
{
    ElsewhereState state{&check, shownFolder, place};
    ListTriggerFolder(folder, NoteElsewhere, &state);
}

FolderCounts CountFolder(const FolderCheck& check)
{
    return CountFindings(check.entries, check.unread);
}
