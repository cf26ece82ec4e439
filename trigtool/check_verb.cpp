// trigtool check [FOLDER]: every entry the plug-in meets, its verdict from
// the plug-in's own listing and reader and whether hubs take its command
// word; then what the plug-in does not read although it may be meant to,
// the warnings, the notes and a summary.
#include "trigtool.h"

#include "eight_bit_text.h"
#include "shown_text.h"
#include "tool_output.h"
#include "tool_platform.h"
#include "trigger_folder_check.h"
#include "triggerfolder_platform.h"

#include <cctype>

namespace {

std::string Counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void PrintEntry(const CheckedEntry& entry)
{
    if (entry.verdict != TriggerVerdict::Loads) {
        Print(entry.file + ": skipped: " + entry.reason + "\n");
        return;
    }
    if (entry.refusal == CommandWordRefusal::None)
        Print(entry.file + ": loads as !" + ShownText(entry.word) + "\n");
    else
        Print(entry.file + ": loads, but hubs refuse its command word !" + ShownText(entry.word) + "\n");
    if (entry.plainText) {  // its "fields" are the text's first lines: the warning tells the rest
        Print("    it is a text file, not a trigger: see its warning below\n");
        return;
    }
    Print("    help line text: " + ShownText(entry.description) + "\n");
    Print("    menu title: " + (entry.title.empty() ? std::string("none") : ShownText(entry.title)) + "\n");
    Print("    text: " + Counted(entry.textSize, "byte", "bytes") + "\n");
}

// Whether the current folder is a trigger folder itself: its path ends in
// Plugins\Lumbrels\ (in any case), as the hub's is seen from below.
bool InTheTriggerFolder()
{
    std::wstring here = FullPath(L".");
    if (here.empty())
        return false;
    if (here.back() != L'\\')
        here += L'\\';
    std::string shown = EntryNameText(here.c_str());
    const std::string_view triggerFolder = TRIGGER_FOLDER + 2;  // "Plugins\Lumbrels\"
    if (shown.size() < triggerFolder.size())
        return false;
    std::string end = shown.substr(shown.size() - triggerFolder.size());
    for (char& c : end)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string wanted(triggerFolder);
    for (char& c : wanted)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == wanted && (shown.size() == wanted.size() || shown[shown.size() - wanted.size() - 1] == '\\');
}

// Why the folder gave no listing: none when it is there and simply holds
// no trigger file.
bool FolderUnreadable(const wchar_t* folder, bool defaultFolder, const TriggerListingResult& listing, std::string& why)
{
    if (listing.outcome == TriggerListingOutcome::FolderUnusable) {
        why = "its name is too long, or the hub's 8-bit code page cannot write it";
        return true;
    }
    if (listing.outcome != TriggerListingOutcome::NothingListed || listing.error == LISTING_FILE_NOT_FOUND)
        return false;
    PathKind kind = KindOfPath(*folder ? folder : L".");
    if (kind == PathKind::Missing && !defaultFolder)
        why = "there is no such folder";
    else if (kind == PathKind::Missing && IsTheHubsFolder(L""))
        why = "there is no such folder (the plug-in makes .\\Plugins\\Lumbrels\\ at its start when .\\Plugins "
              "is there)";
    else if (kind == PathKind::Missing && InTheTriggerFolder())
        why = "there is no such folder here: this is the trigger folder itself, and check runs in the hub's folder "
              "two above it: run: cd ..\\.. && trigtool check";
    else if (kind == PathKind::Missing)
        why = "there is no such folder here: run trigtool in the hub's folder (the one that holds Plugins\\), or "
              "give check the trigger folder's path";
    else if (kind == PathKind::File)
        why = "it is a file, not a folder";
    else
        why = "it cannot be listed (error " + std::to_string(listing.error) + ")";
    return true;
}

// The folder path resolved, with its final backslash; empty when it cannot
// be resolved.
std::wstring ResolvedFolder(const wchar_t* folder)
{
    std::wstring resolved = FullPath(folder);
    if (resolved.empty())
        return L"";
    if (resolved.back() != L'\\')
        resolved += L'\\';
    return resolved;
}

// The folder trigtool.exe lies in, with its final backslash; empty when it
// is not known.
std::wstring ToolFolder()
{
    std::wstring folder = ToolPath();
    std::size_t slash = folder.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"" : folder.substr(0, slash + 1);
}

// The default folder's usual mistakes: triggers saved in the hub's folder
// (the editor saves into the folder it was started in), or beside the tool.
void AddTriggersBesideTheHub(FolderCheck& check)
{
    if (IsTheHubsFolder(L""))
        AddTriggersElsewhere(L"", ".\\", UnreadPlace::HubFolder, check);
    std::wstring tools = ToolFolder();
    std::wstring here = ResolvedFolder(L".");
    if (tools.empty() || here.empty())
        return;
    std::wstring resolvedTools = ResolvedFolder(tools.c_str());
    if (SameEntryName(resolvedTools.c_str(), here.c_str(), static_cast<int>(here.size())))
        return;
    AddTriggersElsewhere(tools.c_str(), EntryNameText(tools.c_str()), UnreadPlace::ToolsFolder, check);
}

void PrintLines(const char* heading, const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    Print(heading);
    for (const std::string& line : lines)
        Print("  " + line + "\n");
}

}  // namespace

bool IsTheHubsFolder(const std::wstring& folder)
{
    return KindOfPath((folder + L"Plugins").c_str()) == PathKind::Folder;
}

int RunCheck(int count, wchar_t** arguments)
{
    if (count > 1)
        return FailUsage("check takes one folder at most");
    // "check --all" is a mistaken option, not a folder, unless a folder of
    // that very name is there.
    if (count == 1 && arguments[0][0] == L'-' && KindOfPath(arguments[0]) == PathKind::Missing)
        return FailUsage("check takes no option such as " + EntryNameText(arguments[0]) + ", only a folder");
    bool defaultFolder = count == 0;
    const wchar_t* folder = defaultFolder ? TRIGGER_FOLDER_WIDE : arguments[0];
    std::string shownFolder = EntryNameText(folder);

    FolderCheck check = CheckTriggerFolder(folder);
    std::string why;
    if (FolderUnreadable(folder, defaultFolder, check.listing, why)) {
        Fail("cannot read the folder " + shownFolder + ": " + why);
        if (defaultFolder) {
            AddTriggersBesideTheHub(check);
            PrintLines("Warnings:\n", WarningLines({}, check.unread));
        }
        return TOOL_REFUSED;
    }
    AddEntriesNotListed(folder, check);
    if (defaultFolder)
        AddTriggersBesideTheHub(check);

    Print("Trigger files in " + shownFolder + ", in the order the plug-in reads them:\n");
    if (check.entries.empty())
        Print("  (none)\n");
    for (const CheckedEntry& entry : check.entries)
        PrintEntry(entry);

    FolderCounts counts = CountFolder(check);
    PrintLines("Warnings:\n", WarningLines(check.entries, check.unread));
    PrintLines("Notes:\n", NoteLines(check.entries));
    Print(SummaryLine(counts) + "\n");

    if (check.listing.outcome == TriggerListingOutcome::StoppedEarly) {
        Fail("the listing of " + shownFolder + " stopped early (error " + std::to_string(check.listing.error) +
             "): the plug-in stops there too");
        return TOOL_REFUSED;
    }
    if (counts.skipped > 0 || counts.refused > 0)
        return TOOL_REFUSED;
    return counts.warnings > 0 ? TOOL_WARNINGS : TOOL_DONE;
}
