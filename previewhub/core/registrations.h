// What the plug-in has registered with the hub: commands, help lines and
// user-command menu entries. Ids come from one counter and are never
// reused, so an id of one kind never names a registration of another.
#pragma once

#include "host_interface.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

struct RegisteredCommand {
    int32_t id;
    std::string word;  // without the "!"
    TriggerCommandHandler handler;
};

struct RegisteredHelpLine {
    int32_t id;
    std::string language;
    std::string text;
};

struct RegisteredUserCommand {
    int32_t id;
    std::string text;  // a whole protocol message, sent as it is
};

// Each kind by id, so in the order of registration, and the commands by
// word too: adding, finding and removing one take time logarithmic in how
// many there are, so a plug-in's start and stop take time linear in it.
struct Registrations {
    std::map<int32_t, RegisteredCommand> commands;
    std::map<std::string, int32_t, std::less<>> commandWords;
    std::map<int32_t, RegisteredHelpLine> helpLines;
    std::map<int32_t, RegisteredUserCommand> userCommands;
    int32_t lastId = 0;
};

// Each gives the new id, or NO_REGISTRATION when refused: a command word
// CommandWordRefusalOf refuses (empty, a blank or control character, or
// registered already); an empty help line or user command.
int32_t AddCommand(Registrations& registrations, std::string_view word, TriggerCommandHandler handler);
int32_t AddHelpLine(Registrations& registrations, std::string_view language, std::string_view text);
int32_t AddUserCommand(Registrations& registrations, std::string_view text);

// Each removes the registration of that id and kind; false when there is none.
bool RemoveCommand(Registrations& registrations, int32_t id);
bool RemoveHelpLine(Registrations& registrations, int32_t id);
bool RemoveUserCommand(Registrations& registrations, int32_t id);

// The command registered under exactly this word, or null.
const RegisteredCommand* FindCommand(const Registrations& registrations, std::string_view word);
