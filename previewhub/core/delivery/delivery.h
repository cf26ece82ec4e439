// Delivery: what decides when and how much each client gets, and the state
// it keeps for that, in records of its own: the hub's (Delivery: the bytes
// held for clients, the round's budget, where the next round begins, the
// period at the bound) and each client's (ClientOutbox: what waits for it
// and what it took; ClientPace: whether it keeps up, and its rates). The
// protocol holds these records and asks through this header alone; it
// never reads how the pace or the budget is kept.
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
// - A client's chat lines and private messages are relayed CHAT_BURST
//   bytes at once at most, then CHAT_RATE bytes a second: what it sends
//   faster waits in its inbox, in order, and nothing more is read from it
//   meanwhile, so that a flooder is held before those reading it fall
//   behind. It is told once.
// - A client's share of a round is the round divided among the clients that
//   have work: it limits one only while others wait, and alone it has the
//   whole round.
#pragma once

#include "output_queue.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The connection loop's handle of a client's socket; delivery and the
// protocol only carry it.
using ConnectionHandle = uintptr_t;
constexpr ConnectionHandle NO_CONNECTION = ~ConnectionHandle{0};

constexpr uint32_t MYINFO_INTERVAL_MS = 2000;
constexpr uint32_t NICK_LIST_INTERVAL_MS = 2000;

// What one client's chat lines and private messages may add at once, and
// a second: far more than anyone types or pastes, far less than a flood.
constexpr std::size_t CHAT_BURST = 4u << 20;
constexpr std::size_t CHAT_RATE = 128 * 1024;

// A client with less than this waiting (the new bytes with it) may use the
// last eighth of the hub's bound; a client holding more, not taking it, is
// one the hub may drop at its bound.
constexpr std::size_t LITTLE_WAITING = 64 * 1024;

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

// Bytes not yet written to the socket, and what it took. Refused: bytes for
// it were not delivered since refusedSince, for the hub's bound; it must
// take some within each lag period to stay.
struct ClientOutbox {
    OutputQueue queue;
    bool waitsToWrite = false;  // the loop's last select() waited for its socket to take bytes
    uint64_t bytesWritten = 0;
    bool refused = false;
    uint32_t refusedSince = 0;
    uint64_t writtenAtRefusal = 0;
    uint64_t writtenAtPressure = 0;  // what it had taken when the hub's last period at its bound began
    bool answered = false;           // what it sent this round queued bytes for it: written first
    bool sendFailed = false;         // its connection failed while sending: the protocol closes it

    explicit ClientOutbox(HeldOutput& held) : queue(held) {}
};

// Takes what the socket took off the queue and counts it as taken: what
// the pace and refusal checks see as progress.
void TakeWritten(ClientOutbox& outbox, std::size_t written);

// Behind: more than --max-queue waits for it. It must come closer within
// each lag period to stay; meanwhile nothing more is read from it.
struct ClientPace {
    bool behind = false;
    uint32_t behindSince = 0;
    std::size_t queuedAtMark = 0;  // what waited for it at behindSince
    uint64_t writtenAtMark = 0;    // what it had taken at behindSince
    // Its rates: a $MyINFO change and a nick-list ask an interval; what
    // comes sooner is held.
    bool myInfoRelayed = false;  // the first is relayed at once
    uint32_t myInfoAt = 0;       // when its last change was relayed
    std::string heldMyInfo;      // a change that came too soon, with its "|"
    bool nickListSent = false;
    uint32_t nickListAt = 0;
    bool nickListHeld = false;
    bool toldTooFast = false;  // the log's line about what it replaced, once
    // Its chat lines and private messages: what it may send now, and when
    // that was counted; held: until when what waits must wait.
    std::size_t chatAllowance = CHAT_BURST;
    uint32_t chatCountedAt = 0;
    bool chatCounted = false;
    bool chatHeld = false;
    uint32_t chatHeldUntil = 0;
    bool toldChatTooFast = false;
};

// Starts a lag period from what waits and what was taken now.
void MarkPace(ClientPace& pace, const ClientOutbox& outbox, uint32_t now);

// Whether the client's $MyINFO change, or nick-list ask, may be done now.
bool MyInfoChangeAllowed(const ClientPace& pace, uint32_t now);
bool NickListAllowed(const ClientPace& pace, uint32_t now);

// Whether a chat line or private message of these many bytes may be
// relayed now; if so, it is counted. If not, the client is held until its
// allowance has grown enough. Allocates nothing.
bool TakeChatAllowance(ClientPace& pace, std::size_t bytes, uint32_t now) noexcept;
// Whether what the client sent waits for its allowance now.
bool ChatHeld(const ClientPace& pace, uint32_t now);

// The work of the round under way.
struct RoundWork {
    int messages = 0;
    std::size_t bytes = 0;
    bool oversizedDone = false;  // work larger than a round's bytes has been done
    int clientsWithWork = 0;     // as the round counted them; 0: not counted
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

// The hub at its bound: since when (the lag period's start) it has held
// too much for what it refused, and the most it refused at once.
struct HubPressure {
    bool on = false;
    uint32_t since = 0;
    std::size_t largestRefused = 0;
};

// The hub's part of delivery. Its held output must outlast every queue and
// block made with it: the hub's record holds it first.
struct Delivery {
    HeldOutput heldOutput;
    std::size_t inputBytes = 0;  // every client's inbox and $MyINFO memory
    HubPressure pressure;
    // Large bytes queued lately, each held once however many clients they
    // are queued for (the same long reply asked for by many).
    std::vector<std::weak_ptr<std::string>> largeBlocks;
    RoundWork round;
    int32_t resumeAt = 0;       // the client the next round begins with
    int32_t writeResumeAt = 0;  // the client the next round's writes begin with
    // By command id; made anew when the registrations change.
    std::map<int32_t, CommandCost> commandCosts;
    int32_t commandCostsLastId = 0;
};

// Every byte held for clients: output queues, inboxes and $MyINFOs.
std::size_t HeldBytes(const Delivery& delivery);

// Starts a round in which this many clients have work to do.
void BeginRound(Delivery& delivery, int clientsWithWork);
// Ends it: the next round's work starts from nothing.
void StartNextRound(Delivery& delivery);

// Whether the round has handled all the messages it may.
bool RoundSpent(const Delivery& delivery);
// Whether the round has room for work copying this many bytes.
bool RoundAffords(const Delivery& delivery, std::size_t bytes);
void ChargeRound(Delivery& delivery, std::size_t bytes);
void ChargeMessage(Delivery& delivery);
// What queuing these many bytes for each of clients copies: a block shared
// by all from SHARE_FROM bytes on, else a copy for each.
std::size_t BroadcastCost(std::size_t bytes, std::size_t clients);
// The client waited for room: the next round begins with the first that did.
void NoteDeferred(Delivery& delivery, int32_t clientId);

// The messages a client may have handled in this round; one not yet logged
// in may have its login's handled in one, however many others have work.
int MessagesShare(const Delivery& delivery, bool loggedIn);

// Writing what waits for a client to its connection: small pieces
// gathered into one send, a share of a round at most, and exactly what the
// connection took taken off the queue and counted as taken (a send may
// take less than it was given, and the rest goes in a later one). The
// send itself is the shell's; a test gives its own.

// Small pieces (a shared help list asked for many times, chat lines) go
// out gathered, one send for up to this many bytes.
constexpr std::size_t SEND_SIZE = 64 * 1024;
// What one client is sent at most in a round: however much waits for it,
// the others are served between. It is not larger when the client is
// alone: a socket handed megabytes at once holds them in its kernel, and a
// client that reads slowly would seem to take nothing for seconds.
constexpr std::size_t SHARE_OF_A_ROUND = 4 * SEND_SIZE;

enum class SendStatus {
    Sent,        // took bytes, perhaps fewer than it was given
    WouldBlock,  // its connection takes nothing more for now
    Failed,      // the connection is broken
};

struct SendResult {
    SendStatus status = SendStatus::Failed;
    std::size_t bytes = 0;
};

struct ConnectionSender {
    SendResult (*send)(void* context, ConnectionHandle connection, std::string_view bytes) = nullptr;
    void* context = nullptr;
};

// Sends what waits in the outbox, share bytes at most; a connection that
// fails sets its sendFailed. gathered is room for SEND_SIZE bytes.
void WriteOutbox(ClientOutbox& outbox, ConnectionHandle connection, std::vector<char>& gathered, std::size_t share,
                 const ConnectionSender& sender);

// Clients a round writes besides those it answered. Each send is a call
// into the system, slow while thousands of others are made: with a crowd
// receiving broadcasts, a round of a send for everyone would keep the next
// from reading a probe for a long time. The next round goes on where this
// one stopped, so every client is written in its turn.
constexpr std::size_t WRITES_PER_ROUND = 256;

// A client as the round's writes see it.
struct WriteTarget {
    int32_t id = 0;
    ClientOutbox* outbox = nullptr;
    ConnectionHandle connection = NO_CONNECTION;
};

// The hub's clients in its order, as the protocol shows them: each one,
// and whether it is to be written now.
struct WriteTargets {
    std::size_t count = 0;
    WriteTarget (*at)(const void* context, std::size_t index) = nullptr;
    bool (*toBeWritten)(const void* context, std::size_t index) = nullptr;
    const void* context = nullptr;
};

// Writes the round's clients that are to be: first those the round
// answered, so a short reply to one does not wait behind the sends of a
// thousand clients' broadcasts, then othersAtMost of the rest, from where
// the last round stopped. Each outbox's answered is cleared; a connection
// that failed is left marked (sendFailed) for the protocol to close.
void WriteOutboxes(Delivery& delivery, const WriteTargets& targets, std::vector<char>& gathered,
                   const ConnectionSender& sender, std::size_t othersAtMost);

// The hub at its bound drops clients rather than pause everyone: what it
// refuses for its bound starts a period at the bound; a lag period later,
// while what it refused would still not fit, the clients holding the most
// bytes they are not taking are chosen to be dropped, the largest first,
// until it would (as a server with a limit on all its clients' memory
// drops its largest client). One that holds little, or takes what it
// holds, is never chosen. A block held by several queues counts as a share
// for each, so a broadcast is counted once among its holders.

// A client as the hub's bound sees it.
struct BoundClient {
    int32_t id = 0;
    ClientOutbox* outbox = nullptr;
    bool leaving = false;       // on its way out: never chosen
    std::size_t inputHeld = 0;  // its inbox and $MyINFO memory, given back when it closes
};

// The hub's clients in its order, and the blocks it keeps besides their
// queues (its caches), as the protocol shows them.
struct BoundClients {
    std::size_t count = 0;
    BoundClient (*at)(void* context, std::size_t index) = nullptr;
    void* context = nullptr;
    std::span<const SharedBlock* const> caches;
};

// A refusal for the bound of cost bytes.
void NotePressure(Delivery& delivery, const BoundClients& clients, std::size_t cost, uint32_t now);

// What the outbox holds that its client has not taken: each unwritten
// piece, a block queued for several shared among them.
std::size_t HeldFor(const ClientOutbox& outbox, std::span<const SharedBlock* const> caches);

// A client chosen to be dropped at the bound, and what it did not take.
struct Eviction {
    std::size_t index = 0;  // in the hub's order
    std::size_t untaken = 0;
};

// At the end of a round: once what was refused would fit below the bound
// (maxQueuedTotal), the period at it ends; after a lag period at it, the
// largest holders of what they do not take, in the order to drop them,
// until it would. The protocol drops them.
std::vector<Eviction> ChooseEvictions(Delivery& delivery, const BoundClients& clients, std::size_t maxQueuedTotal,
                                      uint32_t lagMs, uint32_t now);

// What keeps the bytes the hub holds for its clients bounded: whether
// bytes may be queued for a client, what may be read from it, and whether
// it keeps up. Each answers with what it decided; the protocol tells the
// client, logs and drops.

// Past the bound, what may wait for a client that holds almost nothing,
// and what it is read at a time while its inbox is empty.
constexpr std::size_t OVER_BOUND_REPLY = 1024;
constexpr std::size_t OVER_BOUND_READ = 512;

enum class QueueResult {
    Queued,
    Leaving,      // the client is on its way out: it gets nothing more
    OverTotal,    // not now: the hub holds too much for its clients
    NeverFits,    // larger than the bound on everything the hub holds
    OutOfMemory,  // the hub could not hold it; the client is marked to be dropped
};

// Whether bytes costing cost may be queued in the outbox now: Queued,
// OverTotal or NeverFits, under the hub's bound (maxQueuedTotal).
QueueResult QueueVerdict(const Delivery& delivery, const ClientOutbox& outbox, std::size_t bytes, std::size_t cost,
                         std::size_t maxQueuedTotal);
// A client that holds almost nothing is answered a little past the bound.
bool WithinOverBoundReply(const ClientOutbox& outbox, std::size_t bytes);
// Marks the outbox refused for the bound, the first time since it last
// was: then true, and the protocol tells it once.
bool MarkRefused(ClientOutbox& outbox, uint32_t now);

// Bytes this long are held once for every client they are queued for.
constexpr std::size_t SHARE_LARGE_FROM = 1 << 20;
// A large block held already with exactly these bytes, or null; and one
// to remember for the next queuing of the same bytes.
SharedBlock HeldLargeBlock(Delivery& delivery, std::string_view bytes);
void RememberLargeBlock(Delivery& delivery, const SharedBlock& block);

// More than maxQueue waits for it: nothing more is read from it.
bool IsBehind(const ClientOutbox& outbox, std::size_t maxQueue);
// How much may be read from a client now, at most size: all of it when it
// fits the bound, a little for one that holds almost nothing.
std::size_t RoomToRead(const Delivery& delivery, const ClientOutbox& outbox, bool inboxEmpty, std::size_t size,
                       std::size_t maxQueuedTotal);

// Whether a client keeps up, checked at the end of a round.
enum class Progress {
    KeepsUp,
    CaughtUp,           // no longer behind: its input was not read meanwhile
    TookNothing,        // behind for a lag period, and took nothing
    FellBehind,         // behind for a lag period, took some, and is further behind
    RefusedTookNothing  // refused for the bound, and took nothing in a lag period
};
struct ProgressVerdict {
    Progress progress = Progress::KeepsUp;
    uint64_t taken = 0;  // FellBehind: what it took in the period
};
// Whether the client has been behind (more than maxQueue waiting) for a
// lag period without coming closer, and then whether, refused, it took
// nothing for one.
ProgressVerdict CheckBehind(ClientPace& pace, const ClientOutbox& outbox, std::size_t maxQueue, uint32_t lagMs,
                            uint32_t now);
ProgressVerdict CheckRefused(ClientOutbox& outbox, uint32_t lagMs, uint32_t now);
