// Chat commands: "!word" as the first word of a main-chat line or of a
// private message to the bot.
#pragma once

#include "hub_state.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Runs the command that text (as it came from the client, still escaped)
// starts with: a registered command through the plug-in's handler, else the
// hub's own !help. True when it was a command: the line is then not relayed.
bool RunChatCommand(HubState& hub, Client& client, std::string_view text, bool privately, uint32_t now);

// The bytes the command that text starts with took to answer when it last
// ran, or 0 when it is none, has not run, or is refused at once. Allocates
// nothing.
std::size_t PredictedReplyBytes(const HubState& hub, std::string_view text) noexcept;
