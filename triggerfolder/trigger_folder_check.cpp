#include "trigger_folder_check.h"

#include "eight_bit_text.h"
#include "sentence_parts.h"
#include "file_attributes.h"
#include "fix_commands.h"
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
    std::wstring base;                  // the folder checked, to put a sub-folder's name after
    // Sub-folders, by their place among the unread entries: told once every
    // name is known.
    std::vector<std::pair<std::size_t, std::wstring>> subFolders;
    std::vector<std::wstring> triggerNamedFolders;  // listed as "*.trig" entries
    // names plus those the commands told so far give files: the next
    // command, run after them, proposes none of these.
    std::set<std::string> namesAfter;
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
    if (file == "." || file == "..")
        return;
    if (state.listed.count(file) != 0) {  // a folder named as a trigger: what it holds tells its fix
        if (entry.attributes & ATTRIBUTE_FOLDER)
            state.triggerNamedFolders.push_back(entry.name);
        return;
    }
    std::string triggerFolderPath;
    if ((entry.attributes & ATTRIBUTE_FOLDER) && NamesAFolderOfTheTriggerFolder(entry.name, triggerFolderPath))
        state.check->unread.push_back(
            {file, TriggerFolderBelowText(TRIGGER_FOLDER, state.shownFolder + triggerFolderPath)});
    else if (entry.attributes & ATTRIBUTE_FOLDER) {
        state.subFolders.push_back({state.check->unread.size(), entry.name});
        state.check->unread.push_back({file, SubFolderText(state.shownFolder)});
    } else if (IsMisnamedTrigger(file))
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
    std::string name = EntryNameText(entry.name);
    std::string path = std::string(state.shownFolder) + name;
    // The hub's folder as typed there: ".\cafe.trig".
    std::string typed = state.shownFolder.empty() ? ".\\" + name : path;
    state.check->unread.push_back(
        {path, TriggerElsewhereText(state.place, typed, name, TRIGGER_FOLDER, state.check->namesKnown, NameInSet,
                                    &state.check->names)});
}

void NoteTrigger(const TriggerFolderEntry& entry, void* context)
{
    if (!(entry.attributes & ATTRIBUTE_FOLDER))
        static_cast<std::vector<std::string>*>(context)->push_back(EntryNameText(entry.name));
}

// Each sub-folder's warning, now that the folder's names are known: none
// for one that holds no trigger, the command that moves its triggers up for
// one whose triggers take no name of the folder.
void TellSubFolders(NotListedState& state)
{
    std::vector<UnreadEntry>& unread = state.check->unread;
    std::vector<bool> keep(unread.size(), true);
    state.namesAfter = state.names;
    for (const auto& [place, name] : state.subFolders) {
        std::vector<std::string> triggers;
        ListTriggerFolder((state.base + name + L"\\").c_str(), NoteTrigger, &triggers);
        if (triggers.empty()) {
            keep[place] = false;
            continue;
        }
        std::string clash;
        for (const std::string& trigger : triggers)
            if (clash.empty() && state.namesAfter.count(LowerCase(trigger)) != 0)
                clash = trigger;
        unread[place].reason = SubFolderText(state.shownFolder, unread[place].file, clash);
        if (clash.empty())
            for (const std::string& trigger : triggers)
                state.namesAfter.insert(LowerCase(trigger));
    }
    std::vector<UnreadEntry> kept;
    for (std::size_t at = 0; at < unread.size(); ++at)
        if (keep[at])
            kept.push_back(std::move(unread[at]));
    unread = std::move(kept);
}

// A text saved as a trigger, told in words until the folder's names are
// known (AddFixCommands gives the command).
void TellPlainText(CheckedEntry& entry)
{
    if (entry.verdict == TriggerVerdict::Loads)
        entry.warnings = {{TriggerWarning::PlainText, std::string(PLAIN_TEXT_TEXT), "", ""}};
    else
        entry.reason = Joined({ShorterThanHeadText(entry.size), ": ", PLAIN_TEXT_TEXT});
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

// The text's first line that holds more than blanks, as a description
// (a field's length at most, cut after a word); empty when there is none.
std::string FirstLine(std::string_view text)
{
    if (text.starts_with("\xef\xbb\xbf"))
        text.remove_prefix(3);
    while (!text.empty()) {
        std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            continue;
        line.remove_prefix(start);
        if (line.size() > 60) {
            std::size_t blank = line.rfind(' ', 60);
            line = line.substr(0, blank == std::string_view::npos || blank == 0 ? 60 : blank);
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        return std::string(line);
    }
    return "";
}

}  // namespace

CheckedEntry CheckListedEntry(const TriggerFolderEntry& entry, TriggerFile& file)
{
    CheckedEntry checked;
    checked.file = EntryNameText(entry.name);
    checked.fullPathLength = entry.fullPathLength;
    if (entry.naming == TriggerEntryNaming::ShortNameUnspelt || entry.naming == TriggerEntryNaming::ShortNameTooLong)
        checked.shortName = EntryNameText(entry.shortName);
    TriggerEntryCheck verdict = CheckTriggerEntry(entry, file);
    checked.verdict = verdict.verdict;
    if (verdict.verdict != TriggerVerdict::Loads) {
        checked.size = verdict.size;
        checked.plainText = verdict.plainText;
        checked.plainTextUtf8 = verdict.plainTextUtf8;
        if (checked.plainText)
            TellPlainText(checked);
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
    if (checked.plainText) {
        checked.firstLine = FirstLine(Joined({head, file.body}));
        TellPlainText(checked);
    } else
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
    NotListedState state{&check, {}, shownFolder, {}, {}, folder, {}, {}, {}};
    if (!state.base.empty() && state.base.back() != L'\\' && state.base.back() != L'/' && state.base.back() != L':')
        state.base += L'\\';
    for (const CheckedEntry& entry : check.entries)
        state.listed.insert(entry.file);
    ListEveryFolderEntry(folder, LookForUnlisted, &state);
    TellSubFolders(state);
    for (const std::wstring& name : state.triggerNamedFolders) {
        std::string shown = EntryNameText(name.c_str());
        for (CheckedEntry& entry : check.entries)
            if (entry.verdict == TriggerVerdict::IsFolder && entry.file == shown) {
                ListTriggerFolder((state.base + name + L"\\").c_str(), NoteTrigger, &entry.triggersInside);
                entry.insideKnown = true;
            }
    }
    for (const std::string& file : state.misnamed) {
        std::string newName = MisnamedTriggerNewName(file, NameInSet, &state.namesAfter);
        check.unread.push_back({file, MisnamedTriggerText(file, NameInSet, &state.namesAfter, shownFolder)});
        state.namesAfter.insert(LowerCase(newName));
    }
    // A rename proposes a name the folder does not hold, nor one an earlier
    // command gives a file.
    check.names = std::move(state.names);
    check.namesKnown = true;
    AddFixCommands(check.entries, FixPlace{shownFolder, NameInSet, &state.namesAfter});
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
