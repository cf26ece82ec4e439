/*
 * Works out from a trigger file's bytes the texts the plug-in should register and send, for tests
 * to compare with the host's calls. The file is read as three 256-byte fields, name, description
 * and title, with the body from byte 768 on.
 */
#include "trigger_prediction.h"

#include "trigger_reading_model.h"

namespace {

// A menu entry must stay one $UserCommand: its "|" and "$" are written as
// the client's escapes.
std::string EscapedForMenu(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '|')
            out += "&#124;";
        else if (c == '$')
            out += "&#36;";
        else
            out += c;
    }
    return out;
}

}  // namespace

std::optional<PredictedTrigger> PredictTrigger(std::string_view fileBytes)
{
    // A file of exactly 768 bytes passes and has an empty body.
    if (fileBytes.size() < 768)
        return std::nullopt;
    std::string name = ExpectedFieldText(fileBytes.substr(0, 256));
    std::string description = ExpectedFieldText(fileBytes.substr(256, 256));
    std::string title = ExpectedFieldText(fileBytes.substr(512, 256));

    PredictedTrigger trigger;
    trigger.word = name;
    trigger.helpText.push_back('!');
    trigger.helpText.append(name).append("\t\t\t-\t").append(description);
    // Without a title userCommandText stays empty. Title "Menu" and name "a|b" give "$UserCommand
    // 1 1 Menu$<%[mynick]> !a&#124;b&#124;|", where only the last "|" ends the command.
    if (!title.empty()) {
        trigger.userCommandText.append("$UserCommand 1 1 ").append(EscapedForMenu(title));
        trigger.userCommandText.append("$<%[mynick]> !").append(EscapedForMenu(name)).append("&#124;|");
    }
    trigger.body = ExpectedBody(fileBytes.substr(768));
    return trigger;
}

std::string PredictedPublicReply(std::string_view speaker, std::string_view body)
{
    std::string reply = "<";
    for (std::string_view part : {speaker, std::string_view("> "), body, std::string_view("|")})
        reply += part;
    return reply;
}

std::string PredictedPrivateReply(std::string_view recipient, std::string_view speaker, std::string_view body)
{
    // For alice, Hub and "hi": "$To: alice From: Hub $<Hub> hi|".
    std::string reply = "$To: ";
    for (std::string_view part : {recipient, std::string_view(" From: "), speaker, std::string_view(" $<"), speaker,
                                  std::string_view("> "), body, std::string_view("|")})
        reply += part;
    return reply;
}
