#include "command_line_text.h"

namespace {

// Characters that mean nothing to cmd nor to a program's own reading of its
// command line; 8-bit bytes are letters of the code page.
bool IsPlain(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80)
        return true;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    for (char plain : std::string_view("._-\\:/+@#~$'[]{}`"))
        if (c == plain)
            return true;
    return false;
}

// Characters no quoting makes safe: cmd expands %NAME% inside quotes too,
// a quote ends the quoted part, and a line break ends the command.
bool CannotBeQuoted(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return c == '%' || c == '"' || byte < 0x20 || byte == 0x7f;
}

}  // namespace

bool CommandArgument(std::string_view value, std::string& argument)
{
    bool plain = !value.empty();
    for (char c : value) {
        if (CannotBeQuoted(c))
            return false;
        plain = plain && IsPlain(c);
    }
    if (plain) {
        argument.assign(value);
        return true;
    }
    // A backslash before the closing quote would make it part of the value.
    if (!value.empty() && value.back() == '\\')
        return false;
    // Built by one append a part (GCC 12 warns, wrongly, of an overlap in
    // a string assigned a literal and then appended to).
    argument.assign(1, '"');
    argument.append(value);
    argument.push_back('"');
    return true;
}

std::string CommandsInTurn(std::initializer_list<std::string_view> commands)
{
    std::string joined;
    for (std::string_view command : commands) {
        if (command.empty())
            continue;
        if (!joined.empty())
            joined += " && ";
        joined.append(command);
    }
    return joined;
}

std::string RunText(std::string_view command)
{
    std::string text = ": run: ";
    text.append(command);
    return text;
}
