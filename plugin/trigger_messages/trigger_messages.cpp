#include "trigger_messages.h"

#include <algorithm>

namespace {

constexpr std::string_view ESCAPED_PIPE = "&#124;";
constexpr std::string_view ESCAPED_DOLLAR = "&#36;";

std::size_t EscapedSize(std::string_view text)
{
    std::size_t pipes = std::count(text.begin(), text.end(), '|');
    std::size_t dollars = std::count(text.begin(), text.end(), '$');
    return text.size() + pipes * (ESCAPED_PIPE.size() - 1) + dollars * (ESCAPED_DOLLAR.size() - 1);
}

// Copies the runs between the two special characters whole.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (;;) {
        std::size_t special = text.find_first_of("|$");
        out.append(text.substr(0, special));
        if (special == std::string_view::npos)
            return;
        out.append(text[special] == '|' ? ESCAPED_PIPE : ESCAPED_DOLLAR);
        text.remove_prefix(special + 1);
    }
}

}  // namespace

std::string ComposeHelpText(std::string_view name, std::string_view description)
{
    constexpr std::string_view separator = "\t\t\t-\t";
    std::string text;
    text.reserve(1 + name.size() + separator.size() + description.size());
    text += '!';
    text.append(name);
    text.append(separator);
    text.append(description);
    return text;
}

std::string ComposeUserCommandText(std::string_view title, std::string_view name)
{
    constexpr std::string_view start = "$UserCommand 1 1 ";
    constexpr std::string_view command = "$<%[mynick]> !";
    constexpr std::string_view end = "&#124;|";
    std::string text;
    text.reserve(start.size() + EscapedSize(title) + command.size() + EscapedSize(name) + end.size());
    text.append(start);
    AppendEscaped(text, title);
    text.append(command);
    AppendEscaped(text, name);
    text.append(end);
    return text;
}

std::string ComposePublicReply(std::string_view speaker, std::string_view body)
{
    std::string reply;
    reply.reserve(1 + speaker.size() + 2 + body.size() + 1);
    reply += '<';
    reply.append(speaker);
    reply.append("> ");
    reply.append(body);
    reply += '|';
    return reply;
}

std::string ComposePrivateReply(std::string_view recipient, std::string_view speaker, std::string_view body)
{
    constexpr std::string_view to = "$To: ";
    constexpr std::string_view from = " From: ";
    constexpr std::string_view chat = " $<";
    constexpr std::string_view said = "> ";
    std::string reply;
    reply.reserve(to.size() + recipient.size() + from.size() + speaker.size() + chat.size() + speaker.size() +
                  said.size() + body.size() + 1);
    reply.append(to);
    reply.append(recipient);
    reply.append(from);
    reply.append(speaker);
    reply.append(chat);
    reply.append(speaker);
    reply.append(said);
    reply.append(body);
    reply += '|';
    return reply;
}
