#include "menu_entry_line.h"

namespace {

constexpr std::string_view ESCAPED_BAR = "&#124;";
constexpr std::string_view ESCAPED_DOLLAR = "&#36;";

// Types 1 and 2 send their command (2: to each user chosen); context 1 is
// the hub's menu, 3 the hub's and the user list's.
constexpr std::string_view HUB_MENU_ENTRY = "$UserCommand 1 1 ";
constexpr std::string_view MAIN_CHAT_LINE = "<%[mynick]> ";

// The text as a client shows it: the two escapes NMDC texts use for "|"
// and "$" undone.
std::string Unescaped(std::string_view text)
{
    std::string shown;
    while (!text.empty()) {
        if (text.starts_with(ESCAPED_BAR)) {
            shown += '|';
            text.remove_prefix(ESCAPED_BAR.size());
        } else if (text.starts_with(ESCAPED_DOLLAR)) {
            shown += '$';
            text.remove_prefix(ESCAPED_DOLLAR.size());
        } else {
            shown += text.front();
            text.remove_prefix(1);
        }
    }
    return shown;
}

}  // namespace

std::string MenuEntryLine(std::string_view userCommand)
{
    std::string_view rest = userCommand;
    const std::size_t titleEnd = rest.find('$', HUB_MENU_ENTRY.size());
    if (!rest.starts_with(HUB_MENU_ENTRY) || !rest.ends_with('|') || titleEnd == std::string_view::npos)
        return "menu entry: " + std::string(userCommand);
    const std::string_view title = rest.substr(HUB_MENU_ENTRY.size(), titleEnd - HUB_MENU_ENTRY.size());
    rest = rest.substr(titleEnd + 1);
    rest.remove_suffix(1);
    // One main-chat line, ended by an escaped "|": a command holding more
    // than one message is shown as it is.
    if (!rest.starts_with(MAIN_CHAT_LINE) || !rest.ends_with(ESCAPED_BAR) || title.empty())
        return "menu entry: " + std::string(userCommand);
    rest.remove_prefix(MAIN_CHAT_LINE.size());
    rest.remove_suffix(ESCAPED_BAR.size());
    if (rest.find('|') != std::string_view::npos || rest.find(ESCAPED_BAR) != std::string_view::npos)
        return "menu entry: " + std::string(userCommand);
    return "menu entry \"" + Unescaped(title) + "\" sends " + Unescaped(rest);
}
