// trigtool show FILE: one trigger's fields and text, and the three texts
// the plug-in composes from it for the hub.
#include "trigtool.h"

#include "trigger_entry_check.h"
#include "trigger_texts.h"

#include <windows.h>

#include <cwchar>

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

}  // namespace

int RunShow(int count, wchar_t** arguments)
{
    if (count != 1)
        return FailUsage("show takes one trigger file");
    const wchar_t* widePath = arguments[0];
    std::string shownPath = EntryNameText(widePath);
    DWORD attributes = GetFileAttributesW(widePath);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        Fail(shownPath + ": there is no such file (error " + std::to_string(GetLastError()) + ")");
        return TOOL_REFUSED;
    }
    std::string path;
    if (!EightBitPath(widePath, path)) {
        Fail(shownPath + ": its name cannot be written in the hub's 8-bit code page, and it has no short name");
        return TOOL_REFUSED;
    }

    TriggerFolderEntry entry{};
    entry.name = FileNamePart(widePath);
    entry.shortName = L"";
    entry.attributes = attributes;
    entry.naming = TriggerEntryNaming::OwnName;
    entry.path = path.c_str();
    TriggerFile file;
    TriggerEntryCheck check = CheckTriggerEntry(entry, file);
    if (check.verdict != TriggerVerdict::Loads) {
        Fail(shownPath + " cannot be read as a trigger: " + SkipReasonText(entry, check));
        return TOOL_REFUSED;
    }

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

    std::vector<TriggerWarningNote> warnings = TriggerWarnings(entry, file);
    if (!warnings.empty()) {
        Print("Warnings:\n");
        for (const TriggerWarningNote& note : warnings)
            Print("  " + note.text + "\n");
    }
    return TOOL_DONE;
}
