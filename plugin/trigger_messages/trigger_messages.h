// The NMDC texts the plug-in composes from a trigger: its help line, its
// user-command menu entry and the replies. Each is built in one string of
// exactly its final size. They may throw std::bad_alloc; the callers turn
// that into skipping the trigger or sending nothing.
#pragma once

#include <string>
#include <string_view>

// "!" + name + three TABs + "-" + TAB + description.
std::string ComposeHelpText(std::string_view name, std::string_view description);

// "$UserCommand 1 1 " + title + "$<%[mynick]> !" + name + "&#124;|", with
// every "|" and "$" of title and name written as "&#124;" and "&#36;", so
// that neither can end the message or split off the command early.
std::string ComposeUserCommandText(std::string_view title, std::string_view name);

// "<" + speaker + "> " + body + "|": a main-chat line.
std::string ComposePublicReply(std::string_view speaker, std::string_view body);

// "$To: " + recipient + " From: " + speaker + " $<" + speaker + "> " + body + "|".
std::string ComposePrivateReply(std::string_view recipient, std::string_view speaker, std::string_view body);
