/*
 * Keeps the plug-in's commands, help lines and user-command entries in maps keyed by id, with a
 * second map leading from a command's word to its id. An add refuses bad input before it touches
 * anything, then stores lastId + 1 as lastId only once the record is in, so an insert that throws
 * uses up no id. Commands enter and leave both maps together, which FindCommand relies on when it
 * follows a word to its record.
 */
#include "registrations.h"

#include "command_word_rule.h"

namespace {

template <typename Record>
bool RemoveById(std::map<int32_t, Record>& records, int32_t id)
{
    // Erasing by key gives the number removed, 0 or 1 in a map, so an unknown id changes nothing.
    return records.erase(id) == 1;
}

}  // namespace

int32_t AddCommand(Registrations& registrations, std::string_view word, TriggerCommandHandler handler)
{
    if (handler == nullptr ||
        CommandWordRefusalOf(word, FindCommand(registrations, word) != nullptr) != CommandWordRefusal::None)
        return NO_REGISTRATION;
    // Both maps or neither: the second insert failing takes back the first.
    const int32_t id = registrations.lastId + 1;
    auto added = registrations.commands.emplace(id, RegisteredCommand{id, std::string(word), handler}).first;
    try {
        registrations.commandWords.emplace(std::string(word), id);
    } catch (...) {
        registrations.commands.erase(added);
        throw;
    }
    registrations.lastId = id;
    return id;
}

int32_t AddHelpLine(Registrations& registrations, std::string_view language, std::string_view text)
{
    if (text.empty())
        return NO_REGISTRATION;
    int32_t id = registrations.lastId + 1;
    registrations.helpLines.emplace(id, RegisteredHelpLine{id, std::string(language), std::string(text)});
    registrations.lastId = id;
    return id;
}

int32_t AddUserCommand(Registrations& registrations, std::string_view text)
{
    if (text.empty())
        return NO_REGISTRATION;
    int32_t id = registrations.lastId + 1;
    registrations.userCommands.emplace(id, RegisteredUserCommand{id, std::string(text)});
    registrations.lastId = id;
    return id;
}

bool RemoveCommand(Registrations& registrations, int32_t id)
{
    auto found = registrations.commands.find(id);
    if (found == registrations.commands.end())
        return false;
    // The word goes first: it is read from the record that the next erase destroys.
    registrations.commandWords.erase(found->second.word);
    registrations.commands.erase(found);
    return true;
}

bool RemoveHelpLine(Registrations& registrations, int32_t id)
{
    return RemoveById(registrations.helpLines, id);
}

bool RemoveUserCommand(Registrations& registrations, int32_t id)
{
    return RemoveById(registrations.userCommands, id);
}

const RegisteredCommand* FindCommand(const Registrations& registrations, std::string_view word)
{
    auto found = registrations.commandWords.find(word);
    // The pointer outlasts changes to other commands, since a map's nodes stay put, but not this
    // command's removal.
    return found == registrations.commandWords.end() ? nullptr : &registrations.commands.at(found->second);
}
