#include "load_client.h"

#include "lock_key.h"
#include "raw_client.h"

#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <string_view>

namespace {

// Far more than a reply takes on a loaded machine; a lost reply fails the
// run instead of holding it.
constexpr unsigned REPLY_TIMEOUT_MS = 30000;
constexpr unsigned LOGIN_STEP_TIMEOUT_MS = 30000;
constexpr std::string_view BOT = "Bot";

// Counts a gate down once, at the latest when the client's run ends, so no
// failure leaves the other clients or the test waiting.
class GatePass {
public:
    explicit GatePass(std::latch& latch) : latch_(latch) {}
    ~GatePass() { Pass(); }
    GatePass(const GatePass&) = delete;
    GatePass& operator=(const GatePass&) = delete;
    void Pass()
    {
        if (!passed_)
            latch_.count_down();
        passed_ = true;
    }

private:
    std::latch& latch_;
    bool passed_ = false;
};

constexpr std::string_view BROADCASTS[] = {"$MyINFO $ALL ", "$Quit "};

// Once logged in, a client gets nothing but its own replies, the $MyINFO of
// newcomers and the $Quit of those who leave. An unfinished last message
// counts when it can still become one of those.
bool OnlyBroadcasts(std::string_view text, bool unfinishedLast)
{
    while (!text.empty()) {
        std::size_t end = text.find('|');
        std::string_view message = text.substr(0, end);
        bool known = std::any_of(std::begin(BROADCASTS), std::end(BROADCASTS), [&](std::string_view start) {
            return message.starts_with(start) || (end == std::string_view::npos && start.starts_with(message));
        });
        if (!known || (end == std::string_view::npos && !unfinishedLast))
            return false;
        if (end == std::string_view::npos)
            return true;
        text.remove_prefix(end + 1);
    }
    return true;
}

// What came from position from on, past the broadcasts at its front: the
// part that shows what went wrong.
std::string Excerpt(std::string_view received, std::size_t from)
{
    constexpr std::size_t SHOWN = 400;
    std::string_view rest = received.substr(std::min(from, received.size()));
    int skipped = 0;
    for (std::size_t end;
         (end = rest.find('|')) != std::string_view::npos && OnlyBroadcasts(rest.substr(0, end + 1), false); ++skipped)
        rest.remove_prefix(end + 1);
    std::string shown = skipped == 0 ? "" : Concat({"(", std::to_string(skipped), " broadcasts, then) "});
    return shown + "\"" + std::string(rest.substr(0, SHOWN)) + (rest.size() > SHOWN ? "\"..." : "\"");
}

bool SendInPieces(RawClient& client, std::string_view bytes, std::size_t pieceSize)
{
    if (pieceSize == 0)
        return SendBytes(client, bytes);
    // Each piece its own segment, so the hub gets the messages cut up.
    BOOL noDelay = TRUE;
    setsockopt(client.socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    while (!bytes.empty()) {
        std::size_t size = std::min(pieceSize, bytes.size());
        if (!SendBytes(client, bytes.substr(0, size)))
            return false;
        bytes.remove_prefix(size);
        Sleep(1);
    }
    return true;
}

// Goes through the login up to where the plan drops the connection.
std::string ReachLoginDrop(RawClient& client, const ClientPlan& plan, uint16_t port)
{
    if (!Connect(client, port))
        return "could not connect";
    if (plan.loginDrop == LoginDrop::AfterConnect)
        return "";
    if (plan.loginDrop == LoginDrop::AfterHello || plan.loginDrop == LoginDrop::HalfMyInfo) {
        if (!SendKeyAndNick(client, plan.nick))
            return "no $Hello: " + Excerpt(client.received, 0);
        if (plan.loginDrop == LoginDrop::HalfMyInfo) {
            std::string info = MyInfoOf(plan.nick);
            if (!SendBytes(client, "$Version 1,0091|$GetNickList|" + info.substr(0, info.size() / 2)))
                return "could not send";
        }
        return "";
    }
    std::string lock = ReceivedLock(client, LOGIN_STEP_TIMEOUT_MS);
    if (lock.empty())
        return "no $Lock: " + Excerpt(client.received, 0);
    std::string key = KeyFromLock(lock);
    if (plan.loginDrop == LoginDrop::WrongKey) {
        if (!SendBytes(client, Concat({"$Key ", key, "x|$ValidateNick ", plan.nick, "|"})))
            return "could not send";
        if (!WaitUntilClosed(client, LOGIN_STEP_TIMEOUT_MS))
            return "not closed after a wrong $Key: " + Excerpt(client.received, 0);
        return client.received.find("$Hello") == std::string::npos ? "" : "a $Hello for a wrong $Key";
    }
    std::string bytes = plan.loginDrop == LoginDrop::HalfKey
                            ? "$Key " + key.substr(0, key.size() / 2)
                            : "$Key " + key + "|$ValidateNick " + plan.nick.substr(0, plan.nick.size() / 2);
    return SendBytes(client, bytes) ? "" : "could not send";
}

// Checks that the replies arrive in the order of the commands, each exactly
// as the plug-in builds it, with nothing but broadcasts between them.
std::string CheckReplies(RawClient& client, const ClientPlan& plan, const std::vector<LoadTrigger>& triggers,
                         std::size_t& checked)
{
    for (std::size_t k = 0; k < plan.commands.size(); ++k) {
        const LoadTrigger& trigger = triggers[plan.commands[k].trigger];
        const std::string reply = ExpectedReply(plan.nick, trigger, plan.commands[k].privately, BOT);
        const std::string which = "the reply to command " + std::to_string(k + 1) + " (!" + trigger.name + ")";
        if (!ReceiveUntil(client, reply, REPLY_TIMEOUT_MS, checked))
            return which + (client.closedByHub ? " did not come before the hub closed" : " did not come in time") +
                   "; after the replies before it came " + Excerpt(client.received, checked);
        std::size_t at = client.received.find(reply, checked);
        if (!OnlyBroadcasts(std::string_view(client.received).substr(checked, at - checked), false))
            return "before " + which + " came " + Excerpt(std::string_view(client.received).substr(0, at), checked);
        checked = at + reply.size();
    }
    return "";
}

// Everything the hub queued for the client so far has arrived once the
// answer to a $GetINFO sent now has: nothing after the replies but broadcasts.
std::string CheckNothingMore(RawClient& client, const ClientPlan& plan, std::size_t checked)
{
    const std::string answer = Concat({"$MyINFO $ALL ", BOT, " "});
    if (!SendBytes(client, Concat({"$GetINFO ", BOT, " ", plan.nick, "|"})) ||
        !ReceiveUntil(client, answer, REPLY_TIMEOUT_MS, checked))
        return "no answer to $GetINFO after the replies: " + Excerpt(client.received, checked);
    if (!OnlyBroadcasts(std::string_view(client.received).substr(checked), true))
        return "after the last reply came " + Excerpt(client.received, checked);
    return "";
}

std::string Leave(RawClient& client, const ClientPlan& plan)
{
    if (plan.departure == Departure::Quit) {
        if (!SendBytes(client, "$Quit " + plan.nick + "|"))
            return "could not send $Quit";
        if (!WaitUntilClosed(client, REPLY_TIMEOUT_MS))
            return "the hub kept the connection after $Quit";
    }
    Drop(client, plan.departure == Departure::Reset);
    return "";
}

}  // namespace

std::string RunLoadClient(const ClientPlan& plan, const std::vector<LoadTrigger>& triggers, uint16_t port,
                          WaveGates& gates)
{
    GatePass loggedIn(gates.loggedIn);
    GatePass done(gates.done);
    RawClient client;
    if (plan.loginDrop != LoginDrop::None) {
        if (plan.dropsDuringCommands) {
            loggedIn.Pass();
            gates.loggedIn.wait();
        }
        std::string failure = ReachLoginDrop(client, plan, port);
        Drop(client, plan.departure == Departure::Reset);
        return failure;
    }

    if (!LogIn(client, port, plan.nick))
        return "login failed: " + Excerpt(client.received, 0);
    // Replies come after the echo of its own $MyINFO, the last step of its login.
    std::size_t checked = client.received.find(MyInfoOf(plan.nick)) + MyInfoOf(plan.nick).size();
    loggedIn.Pass();
    gates.loggedIn.wait();

    std::string bytes;
    for (const LoadCommand& command : plan.commands)
        bytes += CommandLine(plan.nick, triggers[command.trigger].name, command.privately);
    bytes += plan.unfinished;
    if (!SendInPieces(client, bytes, plan.pieceSize))
        return "could not send the commands";
    if (!plan.readsReplies) {
        Drop(client, plan.departure == Departure::Reset);
        return "";
    }
    if (std::string failure = CheckReplies(client, plan, triggers, checked); !failure.empty())
        return failure;
    if (!plan.unfinished.empty()) {
        Drop(client, plan.departure == Departure::Reset);
        return "";
    }
    std::string failure = CheckNothingMore(client, plan, checked);
    done.Pass();
    gates.leave.wait();
    if (failure.empty())
        failure = Leave(client, plan);
    return failure;
}
