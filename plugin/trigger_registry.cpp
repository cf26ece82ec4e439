#include "trigger_registry.h"

#include "host_api.h"
#include "trigger_index.h"
#include "trigger_list.h"
#include "trigger_reply.h"
#include "trigger_messages.h"

#include <exception>
#include <memory>
#include <new>

namespace {

// Reads the file into the record and composes the texts it will hand to the
// host, before anything is registered: no host call is made for a trigger
// that cannot be held in memory.
bool ReadTrigger(const char* path, TriggerRecord& record)
{
    try {
        TriggerFile file;
        if (!ReadTriggerFile(path, file))
            return false;
        record.header = file.header;
        // The command word goes to the host as it stands in the record: end it
        // where its text ends, also when the file's field has no NUL.
        record.header.name[TRIGGER_FIELD_MAX_TEXT] = '\0';
        record.body = std::move(file.body);

        std::string_view name = TriggerFieldText(record.header.name);
        std::string_view title = TriggerFieldText(record.header.userCommandTitle);
        record.helpText = ComposeHelpText(name, TriggerFieldText(record.header.description));
        if (!title.empty())
            record.userCommandText = ComposeUserCommandText(title, name);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Command, help line, then menu entry; a refusal undoes the earlier ones in
// reverse order.
bool RegisterTrigger(TriggerRecord& record)
{
    record.commandId = hostApi.RegisterCommand(record.header.name, OnTriggerCommand);
    if (record.commandId == NO_REGISTRATION)
        return false;

    record.helpId = hostApi.RegisterHelpString("EN", record.helpText.c_str(), 0);
    if (record.helpId == NO_REGISTRATION) {
        hostApi.UnregisterCommand(record.commandId);
        return false;
    }

    record.userCommandId = NO_REGISTRATION;
    if (record.header.userCommandTitle[0] != '\0') {
        record.userCommandId = hostApi.RegisterUserCommand(record.userCommandText.c_str());
        if (record.userCommandId == NO_REGISTRATION) {
            hostApi.UnregisterHelpString(record.helpId);
            hostApi.UnregisterCommand(record.commandId);
            return false;
        }
    }
    return true;
}

}  // namespace

void LoadTrigger(const char* path)
{
    std::unique_ptr<TriggerRecord> record(new (std::nothrow) TriggerRecord{});
    if (!record)
        return;
    if (!ReadTrigger(path, *record))
        return;
    if (!RegisterTrigger(*record))
        return;
    AppendTrigger(triggerList, record.release());
}

void ReleaseAllTriggers()
{
    ReleaseTriggerIndex();
    TriggerRecord* record = triggerList.head;
    triggerList = TriggerList{};
    while (record) {
        hostApi.UnregisterCommand(record->commandId);
        hostApi.UnregisterHelpString(record->helpId);
        if (record->userCommandId != NO_REGISTRATION)
            hostApi.UnregisterUserCommand(record->userCommandId);
        TriggerRecord* next = record->next;
        delete record;
        record = next;
    }
}
