// A menu entry the plug-in registered, as the operator sees it in a client
// rather than as the protocol message the hub sends.
#pragma once

#include <string>
#include <string_view>

// For "$UserCommand 1 1 FAQ$<%[mynick]> !faq&#124;|", the entry that sends
// one main-chat line: menu entry "FAQ" sends !faq ("&#124;" and "&#36;"
// shown as "|" and "$"). Any other message is shown as it is, after
// "menu entry: ".
std::string MenuEntryLine(std::string_view userCommand);
