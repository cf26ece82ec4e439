#include "folder_check_log.h"

#include "eight_bit_text.h"
#include "shown_text.h"
#include "folder_findings.h"
#include "trigger_folder_check.h"

#include <exception>
#include <map>
#include <string>
#include <vector>

namespace {

void NoteName(const TriggerFolderEntry& entry, void* context)
{
    static_cast<FolderNames*>(context)->insert(EntryNameText(entry.name));
}

// Why a file that reads as a trigger has no command here: this hub refuses
// an empty word, one with a blank and one registered already. Its command
// is told once, in check's warning below: pasting every "run:" line of the
// window in turn must not run one twice.
std::string RefusalText(const CheckedEntry& entry)
{
    if (entry.plainText)
        return "it is a text file, not a trigger: its warning below tells how to mend it";
    std::string text = "the hub refused its command word !" + ShownText(entry.word);
    // The first reason only.
    for (const TriggerWarningNote& note : entry.warnings)
        if (note.kind == TriggerWarning::EmptyWord || note.kind == TriggerWarning::BlankInWord ||
            note.kind == TriggerWarning::DuplicateWord) {
            bool command = !note.what.empty() && note.text.compare(0, note.what.size() + 7, note.what + ": run: ") == 0;
            return command ? text + "; " + note.what + ": its warning below tells the command that mends it"
                           : text + "; " + note.text;
        }
    return text;
}

void LogNotRegistered(const HubLogSink& log, const Registrations& registrations, const FolderNames& beforeStart,
                      const FolderCheck& check)
{
    std::map<std::string, std::size_t> unclaimed;  // command word -> commands not yet matched to a file
    for (const auto& [id, command] : registrations.commands)
        ++unclaimed[command.word];
    // The plug-in registers in the listing's order, so the first file of a
    // word is the one that has its command.
    for (const CheckedEntry& entry : check.entries) {
        if (entry.verdict != TriggerVerdict::Loads) {
            HubLog(log, "  not registered: %s: %s", entry.file.c_str(), entry.reason.c_str());
            continue;
        }
        auto command = unclaimed.find(entry.word);
        if (command != unclaimed.end() && command->second > 0) {
            --command->second;
            continue;
        }
        if (beforeStart.count(entry.file) == 0)
            HubLog(log,
                   "  not registered: %s: the file appeared after the plug-in was started, which may not have seen it",
                   entry.file.c_str());
        else
            HubLog(log, "  not registered: %s: %s", entry.file.c_str(), RefusalText(entry).c_str());
    }
}

// Check's warnings and notes, each line as check prints it.
void LogFindings(const HubLogSink& log, const FolderCheck& check)
{
    const std::vector<std::string> warnings = WarningLines(check.entries, check.unread);
    const std::vector<std::string> notes = NoteLines(check.entries);
    if (warnings.empty() && notes.empty())
        return;
    HubLog(log, "trigtool check of %s tells:", TRIGGER_FOLDER);
    for (const std::string& line : warnings)
        HubLog(log, "  warning: %s", line.c_str());
    for (const std::string& line : notes)
        HubLog(log, "  note: %s", line.c_str());
}

}  // namespace

FolderNames ListTriggerFolderNames(const HubLogSink& log)
{
    FolderNames names;
    try {
        ListTriggerFolder(TRIGGER_FOLDER_WIDE, NoteName, &names);
    } catch (const std::exception& e) {
        // Without the names every unregistered file reads as refused.
        HubLog(log, "  could not list the trigger folder before the plug-in's start: %s", e.what());
    }
    return names;
}

bool CheckTriggerFolderForLog(const HubLogSink& log, FolderCheck& check)
{
    try {
        check = CheckTriggerFolder(TRIGGER_FOLDER_WIDE);
        return true;
    } catch (const std::exception& e) {
        HubLog(log, "  could not check the trigger folder: %s", e.what());
        return false;
    }
}

void LogTriggerFolderCheck(const HubLogSink& log, const Registrations& registrations, const FolderNames& beforeStart,
                           FolderCheck& check)
{
    try {
        // What check adds for the trigger folder, run in the hub's folder:
        // the entries "*.trig" leaves out, and triggers saved beside the hub;
        // and each fix as a command typed in the hub's folder.
        AddEntriesNotListed(TRIGGER_FOLDER_WIDE, check);
        LogNotRegistered(log, registrations, beforeStart, check);
        AddTriggersElsewhere(L"", ".\\", UnreadPlace::HubFolder, check);
        LogFindings(log, check);
    } catch (const std::exception& e) {
        HubLog(log, "  could not check the trigger folder: %s", e.what());
    }
}

void LogTriggerFolderCheck(const HubLogSink& log, const Registrations& registrations, const FolderNames& beforeStart)
{
    FolderCheck check;
    if (CheckTriggerFolderForLog(log, check))
        LogTriggerFolderCheck(log, registrations, beforeStart, check);
}
