/*
 * Writes one client's queue until it is empty, the round's share is used up, a send fails or the
 * socket takes less than it was offered.
 */
#include "output_writing.h"

bool WriteShareOfRound(ClientOutbox& outbox, std::vector<char>& gathered, const SendFunction& send)
{
    std::size_t sentThisRound = 0;
    while (outbox.queue.bytes > 0 && sentThisRound < SHARE_OF_A_ROUND) {
        std::string_view next = NextOutput(outbox.queue);
        // A long first piece is sent straight from its block; only short ones are copied together.
        if (next.size() < SEND_SIZE)
            next = std::string_view(gathered.data(), GatherOutput(outbox.queue, gathered.data(), gathered.size()));
        else
            next = next.substr(0, SEND_SIZE);
        const SendOutcome outcome = send(next);
        if (outcome.failed)
            return false;
        TakeWritten(outbox, outcome.taken);
        sentThisRound += outcome.taken;
        if (outcome.taken < next.size())
            return true;  // its kernel holds no more for now
    }
    return true;
}
