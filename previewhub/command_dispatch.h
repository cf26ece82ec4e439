// Chat commands: "!word" as the first word of a main-chat line or of a
// private message to the bot.
#pragma once

#include "hub_state.h"

#include <string_view>

// Runs the command that text (as it came from the client, still escaped)
// starts with: a registered command through the plug-in's handler, else the
// hub's own !help. True when it was a command: the line is then not relayed.
bool RunChatCommand(Client& client, std::string_view text, bool privately);

// "<bot> text|", the text escaped for chat.
std::string BotChat(std::string_view text);
// "<bot> text|" for main chat, or the private form to that client.
std::string BotMessage(const Client& client, std::string_view text, bool privately);
