#include "trigger_reply.h"

#include "host_api.h"
#include "trigger_index.h"
#include "trigger_list.h"
#include "trigger_messages.h"

#include <cstring>
#include <exception>
#include <limits>

namespace {

// The nick the host gives for clientId, into a buffer of the host's size.
// The text is taken only up to the last byte before the buffer's end, so a
// host that leaves no NUL cannot make us read past it.
bool AskNick(int32_t clientId, char (&nick)[HOST_NICK_BUFFER_SIZE], std::string_view& text)
{
    if (!hostApi.ClientNickFromId(clientId, nick))
        return false;
    text = std::string_view(nick, strnlen(nick, HOST_NICK_BUFFER_SIZE - 1));
    return true;
}

}  // namespace

void __stdcall OnTriggerCommand(int32_t commandId, int32_t clientId, int32_t, int32_t, uint8_t privateFlag)
{
    const TriggerRecord* record = FindTrigger(triggerList, commandId);
    if (!record)
        return;

    char speakerBuffer[HOST_NICK_BUFFER_SIZE] = {};
    std::string_view speaker;
    if (!AskNick(0, speakerBuffer, speaker))
        return;

    char recipientBuffer[HOST_NICK_BUFFER_SIZE] = {};
    std::string_view recipient;
    if (privateFlag == 1 && !AskNick(clientId, recipientBuffer, recipient))
        return;

    // Called by the host: an allocation failure means no reply, never an
    // exception in the host's code.
    std::string reply;
    try {
        reply = privateFlag == 1 ? ComposePrivateReply(recipient, speaker, record->body)
                                 : ComposePublicReply(speaker, record->body);
    } catch (const std::exception&) {
        return;
    }
    if (reply.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
        return;
    hostApi.SendTo(clientId, reply.data(), static_cast<int32_t>(reply.size()));
}
