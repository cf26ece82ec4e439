// The bot's lines: main chat, or a private message to one client.
#pragma once

#include "hub_state.h"

#include <string>
#include <string_view>

// "<bot> text|", the text escaped for chat.
std::string BotChat(const HubState& hub, std::string_view text);
// "$To: nick From: bot $"
std::string PrivatePrefix(const HubState& hub, const Client& client);
// "<bot> text|" for main chat, or the private form to that client.
std::string BotMessage(const HubState& hub, const Client& client, std::string_view text, bool privately);
