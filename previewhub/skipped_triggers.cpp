#include "skipped_triggers.h"

#include "ansi_text.h"
#include "console_log.h"
#include "trigger_folder_check.h"

#include <exception>
#include <map>

namespace {

void CountEntry(const TriggerFolderEntry&, void* context)
{
    ++*static_cast<std::size_t*>(context);
}

void NoteName(const TriggerFolderEntry& entry, void* context)
{
    static_cast<FolderNames*>(context)->insert(EntryNameText(entry.name));
}

// Why a file that reads as a trigger has no command here: this hub refuses
// an empty word, one with a blank and one registered already.
std::string RefusalText(const CheckedEntry& entry)
{
    std::string text = "the hub refused its command word !" + ShownText(entry.word);
    for (const TriggerWarningNote& note : entry.warnings)
        if (note.kind == TriggerWarning::EmptyWord || note.kind == TriggerWarning::BlankInWord ||
            note.kind == TriggerWarning::DuplicateWord)
            text += "; " + note.text;
    return text;
}

}  // namespace

FolderNames ListTriggerFolderNames()
{
    FolderNames names;
    try {
        ListTriggerFolder(TRIGGER_FOLDER_WIDE, NoteName, &names);
    } catch (const std::exception& e) {
        // Without the names every unregistered file reads as refused.
        HubLog(ConsoleLog(), "  could not list the trigger folder before the plug-in's start: %s", e.what());
    }
    return names;
}

void LogTriggerFilesNotRegistered(const Registrations& registrations, const FolderNames& beforeStart)
{
    // A listing alone first: when each entry gave a command, none was skipped.
    std::size_t listed = 0;
    ListTriggerFolder(TRIGGER_FOLDER_WIDE, CountEntry, &listed);
    if (listed <= registrations.commands.size())
        return;
    try {
        std::map<std::string, std::size_t> unclaimed;  // command word -> commands not yet matched to a file
        for (const auto& [id, command] : registrations.commands)
            ++unclaimed[command.word];
        // The plug-in registers in the listing's order, so the first file of
        // a word is the one that has its command.
        FolderCheck check = CheckTriggerFolder(TRIGGER_FOLDER_WIDE);
        for (const CheckedEntry& entry : check.entries) {
            if (entry.verdict != TriggerVerdict::Loads) {
                HubLog(ConsoleLog(), "  not registered: %s: %s", entry.file.c_str(), entry.reason.c_str());
                continue;
            }
            auto command = unclaimed.find(entry.word);
            if (command != unclaimed.end() && command->second > 0) {
                --command->second;
                continue;
            }
            if (beforeStart.count(entry.file) == 0)
                HubLog(ConsoleLog(),
                       "  not registered: %s: the file appeared after the plug-in was started, which may not "
                       "have seen it",
                       entry.file.c_str());
            else
                HubLog(ConsoleLog(), "  not registered: %s: %s", entry.file.c_str(), RefusalText(entry).c_str());
        }
    } catch (const std::exception& e) {
        HubLog(ConsoleLog(), "  could not check the trigger folder for files not registered: %s", e.what());
    }
}
