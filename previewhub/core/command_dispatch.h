// Chat commands: "!word" as the first word of a main-chat line or of a
// private message to the bot.
#pragma once

#include "hub_state.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The command a chat text (as it came from the client, still escaped)
// starts with, looked up once: what its cost is read from and what runs.
struct ChatCommand {
    std::string_view word;  // its first word, "!word" or escaped
    const RegisteredCommand* registered = nullptr;
    bool help = false;     // the hub's own !help
    bool escaped = false;  // written with escapes: known once unescaped, when it runs
};
// Allocates nothing.
ChatCommand FindChatCommand(const HubState& hub, std::string_view text) noexcept;
// Whether the text may be a command (its line is then not relayed as chat
// should it run).
bool MayBeCommand(const ChatCommand& command);

// Runs the command: a registered command through the plug-in's handler,
// else the hub's own !help. True when it was a command: the line is then
// not relayed.
bool RunChatCommand(HubState& hub, Client& client, const ChatCommand& command, bool privately, uint32_t now);

// The bytes the command took to answer when it last ran, or 0 when it is
// none, has not run, or is refused at once. Allocates nothing.
std::size_t PredictedReplyBytes(const HubState& hub, const ChatCommand& command) noexcept;
