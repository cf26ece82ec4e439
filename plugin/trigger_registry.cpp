#include "trigger_registry.h"

#include "host_api.h"
#include "trigger_folder.h"
#include "trigger_index.h"
#include "trigger_texts.h"
#include "win32_handles.h"

#include <cstring>
#include <cwchar>
#include <exception>
#include <memory>
#include <new>

TriggerList triggerList;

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

void Append(TriggerList& list, TriggerRecord* record)
{
    record->next = nullptr;
    if (list.tail)
        list.tail->next = record;
    else
        list.head = record;
    list.tail = record;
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
    Append(triggerList, record.release());
}

namespace {

// A name of at most this many bytes in the 8-bit code page (two per
// character of a 259-character name in a double-byte code page).
constexpr int EIGHT_BIT_NAME_SIZE = 2 * MAX_PATH;

// The name in the 8-bit code page, only when that spelling is exact: it
// reads back as the same name, so it opens this file and no other.
bool ExactEightBitName(const wchar_t* name, char (&eightBit)[EIGHT_BIT_NAME_SIZE])
{
    wchar_t back[MAX_PATH];
    return WideCharToMultiByte(CP_ACP, 0, name, -1, eightBit, EIGHT_BIT_NAME_SIZE, nullptr, nullptr) != 0 &&
           MultiByteToWideChar(CP_ACP, 0, eightBit, -1, back, MAX_PATH) != 0 && std::wcscmp(back, name) == 0;
}

// Every entry matching the pattern, in the order the listing yields them,
// until the first next-entry request that fails. The listing is taken in
// UTF-16: the 8-bit one spells a name the code page cannot write as near
// as it can ("a.trig" for a name with an a-macron), and that spelling may
// open another file. Each entry is opened by its own name when the code
// page writes it exactly, else by its short name; one with neither is
// skipped.
void LoadEveryTriggerFile()
{
    WIN32_FIND_DATAW entry;
    UniqueFindHandle listing(FindFirstFileW(TRIGGER_PATTERN_WIDE, &entry));
    if (!listing.Valid())
        return;
    // Folder and entry name fit in a fixed buffer: building a path never fails.
    constexpr std::size_t folderLength = sizeof TRIGGER_FOLDER - 1;
    char path[folderLength + EIGHT_BIT_NAME_SIZE];
    std::memcpy(path, TRIGGER_FOLDER, folderLength);
    do {
        char name[EIGHT_BIT_NAME_SIZE];
        entry.cFileName[MAX_PATH - 1] = L'\0';
        entry.cAlternateFileName[13] = L'\0';
        if (!ExactEightBitName(entry.cFileName, name) &&
            (entry.cAlternateFileName[0] == L'\0' || !ExactEightBitName(entry.cAlternateFileName, name)))
            continue;
        std::size_t nameLength = strnlen(name, sizeof name - 1);
        std::memcpy(path + folderLength, name, nameLength);
        path[folderLength + nameLength] = '\0';
        LoadTrigger(path);
    } while (FindNextFileW(listing.Get(), &entry));
}

}  // namespace

void LoadAllTriggers()
{
    ReleaseTriggerIndex();
    triggerList = TriggerList{};
    LoadEveryTriggerFile();
    BuildTriggerIndex(triggerList);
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
