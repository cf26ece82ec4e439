// trigtool show FILE: one trigger's fields and text, and the three texts
// the plug-in composes from it for the hub.
#include "trigtool.h"

#include "eight_bit_text.h"
#include "fix_commands.h"
#include "shown_text.h"
#include "tool_output.h"
#include "tool_platform.h"
#include "trigger_folder_check.h"
#include "trigger_messages.h"

#include <string>

namespace {

constexpr std::string_view SAMPLE_SPEAKER = "Bot";

// The text, one line of output per line of it, each line break shown as
// \r\n or \n at the end of its line.
void PrintLines(std::string_view text)
{
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        Print("    " + ShownText(text.substr(0, length)) + "\n");
        text.remove_prefix(length);
    }
}

// The last part of a path, as the listing would give it.
const wchar_t* FileNamePart(const wchar_t* path)
{
    const wchar_t* name = path;
    for (const wchar_t* at = path; *at; ++at)
        if (*at == L'\\' || *at == L'/' || *at == L':')
            name = at + 1;
    return name;
}

// The trigger as the plug-in would meet it in its folder.
struct ShownEntry {
    bool seen = false;
    TriggerFile file;
    CheckedEntry checked{};
};

void LookAtEntry(const TriggerFolderEntry& entry, void* context)
{
    ShownEntry& shown = *static_cast<ShownEntry*>(context);
    shown.seen = true;
    shown.checked = CheckListedEntry(entry, shown.file);
}

// The short form of a folder, for one whose own name the 8-bit code page
// cannot write; empty when there is none.
std::wstring ShortFolder(const std::wstring& folder)
{
    return ShortPath(folder.empty() ? L"." : folder.c_str());
}

// The warnings or the notes under their heading; nothing when there are none.
void PrintNotesOfKind(const std::vector<TriggerWarningNote>& notes, bool warnings)
{
    bool headed = false;
    for (const TriggerWarningNote& note : notes) {
        if (IsWarning(note.kind) != warnings)
            continue;
        if (!headed)
            Print(warnings ? "Warnings:\n" : "Notes:\n");
        headed = true;
        Print("  " + note.text + "\n");
    }
}

// Whether name (8-bit) is taken in the folder (wide, as given).
bool NameTakenIn(std::string_view name, const void* context)
{
    std::wstring wide;
    if (!WideFromEightBit(name, wide))
        return false;
    return KindOfPath((*static_cast<const std::wstring*>(context) + wide).c_str()) != PathKind::Missing;
}

}  // namespace

int RunShow(int count, wchar_t** arguments)
{
    if (count != 1)
        return FailUsage("show takes one trigger file");
    const wchar_t* widePath = arguments[0];
    std::string shownPath = EntryNameText(widePath);
    const wchar_t* name = FileNamePart(widePath);
    if (*name == L'\0') {  // "folder\"
        Fail(shownPath + (KindOfPath(widePath) == PathKind::Folder
                              ? " cannot be read as a trigger: it is a folder, not a file"
                              : ": there is no such file"));
        return TOOL_REFUSED;
    }

    // Named, opened and read by the plug-in's own rules, as if it lay in
    // the trigger folder: by its short name when its path by its own name
    // is too long or cannot be written in 8 bits.
    std::wstring folder(widePath, static_cast<std::size_t>(name - widePath));
    ShownEntry shown;
    TriggerListingResult listing = ListOneTriggerEntry(folder.c_str(), name, LookAtEntry, &shown);
    if (listing.outcome == TriggerListingOutcome::FolderUnusable) {
        std::wstring shortFolder = ShortFolder(folder);
        if (!shortFolder.empty())
            listing = ListOneTriggerEntry(shortFolder.c_str(), name, LookAtEntry, &shown);
    }
    if (listing.outcome == TriggerListingOutcome::FolderUnusable) {
        Fail(shownPath + ": the path of its folder is too long, or the hub's 8-bit code page cannot write it");
        return TOOL_REFUSED;
    }
    if (!shown.seen) {
        Fail(shownPath + ": there is no such file (error " + std::to_string(listing.error) + ")");
        return TOOL_REFUSED;
    }
    if (shown.checked.verdict != TriggerVerdict::Loads) {
        Fail(shownPath + " cannot be read as a trigger: " + shown.checked.reason);
        return TOOL_REFUSED;
    }
    const TriggerFile& file = shown.file;

    std::string_view word = TriggerFieldText(file.header.name);
    std::string_view description = TriggerFieldText(file.header.description);
    std::string_view title = TriggerFieldText(file.header.userCommandTitle);
    Print("file: " + shownPath + "\n");
    Print("command word: " + ShownText(word) + "\n");
    Print("description: " + ShownText(description) + "\n");
    Print("menu title: " + (title.empty() ? std::string("none") : ShownText(title)) + "\n");
    Print("text: " + std::to_string(file.body.size()) + " bytes\n");
    PrintLines(file.body);

    Print("The plug-in hands the hub:\n");
    Print("  help line: " + ShownText(ComposeHelpText(word, description)) + "\n");
    if (title.empty())
        Print("  menu entry: none (the trigger has no menu title)\n");
    else
        Print("  menu entry: " + ShownText(ComposeUserCommandText(title, word)) + "\n");
    Print("  reply in main chat, with the speaker " + std::string(SAMPLE_SPEAKER) + ":\n");
    PrintLines(ComposePublicReply(SAMPLE_SPEAKER, file.body));

    // Each fix as a command typed where show ran.
    std::vector<CheckedEntry> entries{std::move(shown.checked)};
    AddFixCommands(entries, FixPlace{EntryNameText(folder.c_str()), NameTakenIn, &folder});
    PrintNotesOfKind(entries[0].warnings, true);
    PrintNotesOfKind(entries[0].warnings, false);
    return TOOL_DONE;
}
