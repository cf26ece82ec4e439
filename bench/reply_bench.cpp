#include "plugin_bench.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int32_t CALLING_CLIENT = 7;

// The two host functions a reply needs, looked up by name as the plug-in
// binds them and called through these pointers, as it must.
struct ReplyCalls {
    ClientNickFromIdFunction clientNickFromId = nullptr;
    SendToFunction sendTo = nullptr;
};

ReplyCalls BindReplyCalls()
{
    return {reinterpret_cast<ClientNickFromIdFunction>(BenchHostLookup("ClientNickFromId")),
            reinterpret_cast<SendToFunction>(BenchHostLookup("SendTo"))};
}

// The floor of a reply: the nicks asked of the host (the speaker's, and for
// a private reply the caller's) into buffers of the host's size, the same
// bytes built in one string and one SendTo.
void BuildAndSendBare(const ReplyCalls& host, std::string_view body, bool privately)
{
    char speakerNick[HOST_NICK_BUFFER_SIZE];
    if (!host.clientNickFromId(0, speakerNick))
        return;
    const std::string_view speaker(speakerNick, strnlen(speakerNick, HOST_NICK_BUFFER_SIZE - 1));
    char recipientNick[HOST_NICK_BUFFER_SIZE];
    std::string_view recipient;
    if (privately) {
        if (!host.clientNickFromId(CALLING_CLIENT, recipientNick))
            return;
        recipient = std::string_view(recipientNick, strnlen(recipientNick, HOST_NICK_BUFFER_SIZE - 1));
    }
    std::string reply;
    if (privately) {
        reply.reserve(5 + recipient.size() + 7 + speaker.size() + 3 + speaker.size() + 2 + body.size() + 1);
        reply.append("$To: ").append(recipient).append(" From: ").append(speaker).append(" $<").append(speaker);
    } else {
        reply.reserve(1 + speaker.size() + 2 + body.size() + 1);
        reply.append("<").append(speaker);
    }
    reply.append("> ").append(body).append("|");
    host.sendTo(CALLING_CLIENT, reply.data(), static_cast<int32_t>(reply.size()));
}

double TimeOurs(int32_t commandId, uint8_t privateFlag, int calls)
{
    TriggerCommandHandler handler = benchHost.handler;
    double start = Now();
    for (int i = 0; i < calls; ++i)
        handler(commandId, CALLING_CLIENT, 0, 0, privateFlag);
    // The mean per call, so calls must be above 0: 1000 calls in 0.002 s give 2 microseconds.
    return (Now() - start) / calls;
}

double TimeFloor(const ReplyCalls& host, std::string_view body, bool privately, int calls)
{
    double start = Now();
    for (int i = 0; i < calls; ++i)
        BuildAndSendBare(host, body, privately);
    return (Now() - start) / calls;
}

// Both sides send the same bytes, once, before anything is timed.
bool SameReply(const ReplyCalls& host, int32_t commandId, std::string_view body, bool privately)
{
    std::string ours, floor;
    benchHost.capture = &ours;
    benchHost.handler(commandId, CALLING_CLIENT, 0, 0, privately ? 1 : 0);
    benchHost.capture = &floor;
    BuildAndSendBare(host, body, privately);
    benchHost.capture = nullptr;
    if (ours.empty() || ours != floor) {
        std::fprintf(stderr, "the plug-in's reply to command %d (%zu bytes) differs from the floor's (%zu bytes)\n",
                     commandId, ours.size(), floor.size());
        return false;
    }
    return true;
}

}  // namespace

bool BenchReplies(const LoadedPlugin& plugin, const TriggerSet& set, int repetitions, int callsPerSample,
                  std::vector<BenchRow>& rows)
{
    ResetBenchHost(set.triggers.size());
    if (!plugin.init(BenchHostLookup) || benchHost.commandIds.size() != set.triggers.size()) {
        std::fprintf(stderr, "InitPlugin did not register all %zu triggers\n", set.triggers.size());
        return false;
    }
    const ReplyCalls host = BindReplyCalls();
    if (host.clientNickFromId == nullptr || host.sendTo == nullptr) {
        std::fprintf(stderr, "the bench host lacks ClientNickFromId or SendTo\n");
        return false;
    }
    std::size_t count = set.triggers.size();
    const struct {
        const char* which;
        std::size_t index;
    } positions[] = {{"first", 0}, {"middle", count / 2}, {"last", count - 1}};

    bool ok = true;
    for (const auto& position : positions) {
        int32_t commandId = benchHost.commandIds[position.index];
        const BenchTrigger* trigger = FindBenchTrigger(set, benchHost.commandWords[position.index]);
        if (!trigger) {
            std::fprintf(stderr, "registered word %s is not one of the files\n",
                         benchHost.commandWords[position.index]);
            ok = false;
            break;
        }
        for (bool privately : {false, true}) {
            if (!SameReply(host, commandId, trigger->body, privately)) {
                ok = false;
                break;
            }
            BenchRow row{"reply, N=" + std::to_string(count) + ", " + position.which + " (" +
                             std::to_string(trigger->body.size()) + " B), " + (privately ? "private" : "public"),
                         Unit::Seconds,
                         {},
                         {},
                         count == 1000 ? 2.0 : 0};
            RunInterleaved(
                repetitions,
                [&](bool record) {
                    double seconds = TimeFloor(host, trigger->body, privately, callsPerSample);
                    if (record)
                        row.floor.push_back(seconds);
                    return true;
                },
                [&](bool record) {
                    double seconds = TimeOurs(commandId, privately, callsPerSample);
                    if (record)
                        row.ours.push_back(seconds);
                    return true;
                });
            rows.push_back(row);
        }
        if (!ok)
            break;
    }
    plugin.unload();
    return ok;
}
