// trigtool check [FOLDER]: every entry the plug-in meets, its verdict from
// the plug-in's own listing and reader, then the warnings and a summary.
#include "trigtool.h"

#include "trigger_folder_check.h"

#include <windows.h>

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
    Print(entry.file + ": loads as !" + ShownText(entry.word) + "\n");
    Print("    help line text: " + ShownText(entry.description) + "\n");
    Print("    menu title: " + (entry.title.empty() ? std::string("none") : ShownText(entry.title)) + "\n");
    Print("    text: " + Counted(entry.textSize, "byte", "bytes") + "\n");
}

// Why the folder gave no listing: none when it is there and simply holds
// no trigger file.
bool FolderUnreadable(const wchar_t* folder, const TriggerListingResult& listing, std::string& why)
{
    if (listing.outcome == TriggerListingOutcome::FolderUnusable) {
        why = "its name is too long, or the hub's 8-bit code page cannot write it";
        return true;
    }
    if (listing.outcome != TriggerListingOutcome::NothingListed || listing.error == ERROR_FILE_NOT_FOUND)
        return false;
    DWORD attributes = GetFileAttributesW(*folder ? folder : L".");
    if (attributes == INVALID_FILE_ATTRIBUTES)
        why = "there is no such folder (the plug-in makes .\\Plugins\\Lumbrels\\ at its start when .\\Plugins "
              "is there)";
    else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        why = "it is a file, not a folder";
    else
        why = "it cannot be listed (error " + std::to_string(listing.error) + ")";
    return true;
}

}  // namespace

int RunCheck(int count, wchar_t** arguments)
{
    if (count > 1)
        return FailUsage("check takes one folder at most");
    const wchar_t* folder = count == 1 ? arguments[0] : TRIGGER_FOLDER_WIDE;
    std::string shownFolder = EntryNameText(folder);

    FolderCheck check = CheckTriggerFolder(folder);
    std::string why;
    if (FolderUnreadable(folder, check.listing, why)) {
        Fail("cannot read the folder " + shownFolder + ": " + why);
        return TOOL_REFUSED;
    }

    Print("Trigger files in " + shownFolder + ", in the order the plug-in reads them:\n");
    if (check.entries.empty())
        Print("  (none)\n");
    for (const CheckedEntry& entry : check.entries)
        PrintEntry(entry);

    std::size_t warnings = CountWarnings(check);
    if (warnings > 0) {
        Print("Warnings:\n");
        for (const CheckedEntry& entry : check.entries)
            for (const TriggerWarningNote& note : entry.warnings)
                Print("  " + entry.file + ": " + note.text + "\n");
    }
    std::size_t loading = CountLoading(check);
    std::size_t skipped = check.entries.size() - loading;
    Print(Counted(loading, "trigger will load", "triggers will load") + ", " +
          Counted(skipped, "file will be skipped", "files will be skipped") + ", " +
          Counted(warnings, "warning", "warnings") + "\n");

    if (check.listing.outcome == TriggerListingOutcome::StoppedEarly) {
        Fail("the listing of " + shownFolder + " stopped early (error " + std::to_string(check.listing.error) +
             "): the plug-in stops there too");
        return TOOL_REFUSED;
    }
    if (skipped > 0)
        return TOOL_REFUSED;
    return warnings > 0 ? TOOL_WARNINGS : TOOL_DONE;
}
