#include "registrations.h"

#include "command_word_rule.h"

#include <algorithm>

namespace {

// Erasing keeps the remaining records in their order of registration.
template <typename Record>
bool RemoveById(std::vector<Record>& records, int32_t id)
{
    auto found = std::find_if(records.begin(), records.end(), [id](const Record& r) { return r.id == id; });
    if (found == records.end())
        return false;
    records.erase(found);
    return true;
}

}  // namespace

int32_t AddCommand(Registrations& registrations, std::string_view word, TriggerCommandHandler handler)
{
    if (handler == nullptr ||
        CommandWordRefusalOf(word, FindCommand(registrations, word) != nullptr) != CommandWordRefusal::None)
        return NO_REGISTRATION;
    int32_t id = ++registrations.lastId;
    registrations.commands.push_back({id, std::string(word), handler});
    return id;
}

int32_t AddHelpLine(Registrations& registrations, std::string_view language, std::string_view text)
{
    if (text.empty())
        return NO_REGISTRATION;
    int32_t id = ++registrations.lastId;
    registrations.helpLines.push_back({id, std::string(language), std::string(text)});
    return id;
}

int32_t AddUserCommand(Registrations& registrations, std::string_view text)
{
    if (text.empty())
        return NO_REGISTRATION;
    int32_t id = ++registrations.lastId;
    registrations.userCommands.push_back({id, std::string(text)});
    return id;
}

bool RemoveCommand(Registrations& registrations, int32_t id)
{
    return RemoveById(registrations.commands, id);
}

bool RemoveHelpLine(Registrations& registrations, int32_t id)
{
    return RemoveById(registrations.helpLines, id);
}

bool RemoveUserCommand(Registrations& registrations, int32_t id)
{
    return RemoveById(registrations.userCommands, id);
}

// Matches the whole word exactly, case included. The pointer leads into the commands vector, so
// adding or removing a command can leave it dangling.
const RegisteredCommand* FindCommand(const Registrations& registrations, std::string_view word)
{
    for (const RegisteredCommand& command : registrations.commands)
        if (command.word == word)
            return &command;
    return nullptr;
}
