// How often one client may make the hub work for everyone, and how much
// work one round of the connection loop does for all clients together.
//
// - A client's $MyINFO changes and nick-list asks are done once an interval
//   at most: one that comes sooner is held (the latest change; one answer
//   for any number of asks) and done when the interval is over. The first
//   time a held one is replaced, the log says so, once for that client.
// - A round handles a bounded number of messages and copies a bounded number
//   of bytes for replies, for all clients together. A message whose work is
//   known to be large (a command whose last reply was long, a nick list to
//   make again, a broadcast to many) waits for a round that still has room
//   for it; the first of a round always has room, so each is done in its
//   turn, and small work never waits. Work larger than a whole round's bytes
//   is done once a round, besides the rest. The next round begins with the
//   client that waited first.
// - A client's share of a round is the round divided among the clients that
//   have work: it limits one only while others wait, and alone it has the
//   whole round.
#pragma once

#include "client.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct HubState;

constexpr uint32_t MYINFO_INTERVAL_MS = 2000;
constexpr uint32_t NICK_LIST_INTERVAL_MS = 2000;

// Messages one round handles, and bytes it copies for replies, for all.
constexpr int ROUND_MESSAGES = 1024;
constexpr std::size_t ROUND_BYTES = 16u << 20;
// Work that copies no more than this never waits for room: a probe's
// short reply is not held up behind others' long ones.
constexpr std::size_t SMALL_WORK = 4096;
// A command's cost is remembered from this size on: below it, its work
// never takes much of a round, known in advance or not.
constexpr std::size_t LARGE_REPLY = 1u << 20;
// A client's share of messages when the loop has not counted who has work
// (a session driven by a test or harness).
constexpr int MESSAGES_PER_SHARE = 16;
// A login's messages ($Supports, $Key, $ValidateNick, $Version,
// $GetNickList, $MyINFO) with room to spare: a newcomer's steps do not
// wait a round each behind a thousand clients' shares.
constexpr int LOGIN_MESSAGES = 8;

// The work of the round under way.
struct RoundWork {
    int messages = 0;
    std::size_t bytes = 0;
    bool oversizedDone = false;  // work larger than a round's bytes has been done
    int clientsWithWork = 0;     // as the connection loop counted them; 0: not counted
    bool deferred = false;       // a client waited for room: resumeAt names the first
    // Chat lines of the client being handled, relayed together (nmdc_session.cpp).
    bool batchingChat = false;
    std::string chat;
};

// What a command's last run cost, so that the next ask of it can wait for
// room, or be refused at once when its reply can never be delivered.
struct CommandCost {
    std::size_t replyBytes = 0;
    std::size_t neverFitsBytes = 0;  // not 0: its reply is larger than the bound
    uint32_t refusedAgain = 0;       // asks refused since the last log line about them
    uint32_t loggedAt = 0;
};

// Starts a round in which this many clients have work to do.
void BeginRound(HubState& hub, int clientsWithWork);
// Ends it: the next round's work starts from nothing.
void StartNextRound(HubState& hub);

// Whether the round has handled all the messages it may.
bool RoundSpent(const HubState& hub);
// Whether the round has room for work copying this many bytes.
bool RoundAffords(const HubState& hub, std::size_t bytes);
void ChargeRound(HubState& hub, std::size_t bytes);
void ChargeMessage(HubState& hub);
// What queuing these many bytes for every client copies.
std::size_t BroadcastCost(const HubState& hub, std::size_t bytes);
// The client waited for room: the next round begins with the first that did.
void NoteDeferred(HubState& hub, const Client& client);

// The messages a client may have handled in this round; one not yet logged
// in may have its login's handled in one, however many others have work.
int MessagesShare(const HubState& hub, const Client& client);

// Whether the client's $MyINFO change, or nick-list ask, may be done now.
bool MyInfoChangeAllowed(const ClientPace& pace, uint32_t now);
bool NickListAllowed(const ClientPace& pace, uint32_t now);
