/*
 * Times the plug-in's command handler against building the same reply in one string and sending it
 * once. BenchReplies loads the plug-in, picks three registered commands and, for the public and
 * the private form of each, first has SameReply prove that both sides send identical bytes, then
 * lets RunInterleaved take the samples. The handler, command ids and words come from the shared
 * benchHost, which init fills, so the plug-in stays loaded until the last sample is taken.
 */
#include "plugin_bench.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr int32_t CALLING_CLIENT = 7;

// The floor of a reply: the same bytes built in one string and one SendTo.
void BuildAndSendBare(std::string_view body, bool privately)
{
    constexpr std::string_view speaker = BENCH_SPEAKER_NICK;
    constexpr std::string_view recipient = BENCH_CLIENT_NICK;
    std::string reply;
    if (privately) {
        // The exact final size, so the appends never reallocate: the literals take 5, 7, 3, 2 and
        // 1 bytes, 18 besides the nicks and the body.
        reply.reserve(5 + recipient.size() + 7 + speaker.size() + 3 + speaker.size() + 2 + body.size() + 1);
        reply.append("$To: ").append(recipient).append(" From: ").append(speaker).append(" $<").append(speaker);
    } else {
        reply.reserve(1 + speaker.size() + 2 + body.size() + 1);
        reply.append("<").append(speaker);
    }
    reply.append("> ").append(body).append("|");
    BenchSendTo(CALLING_CLIENT, reply.data(), static_cast<int32_t>(reply.size()));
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

double TimeFloor(std::string_view body, bool privately, int calls)
{
    double start = Now();
    for (int i = 0; i < calls; ++i)
        BuildAndSendBare(body, privately);
    return (Now() - start) / calls;
}

// Both sides send the same bytes, once, before anything is timed.
bool SameReply(int32_t commandId, std::string_view body, bool privately)
{
    std::string ours, floor;
    benchHost.capture = &ours;
    benchHost.handler(commandId, CALLING_CLIENT, 0, 0, privately ? 1 : 0);
    benchHost.capture = &floor;
    BuildAndSendBare(body, privately);
    // Cleared before returning on either path, since it points at a string local to this function.
    benchHost.capture = nullptr;
    // Two empty captures would compare equal, so a handler that sent nothing is caught separately.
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
    std::size_t count = set.triggers.size();
    const struct {
        const char* which;
        // For 1000 triggers the indexes are 0, 500 and 999; with a single trigger all three are 0.
        // The set must not be empty.
        std::size_t index;
    } positions[] = {{"first", 0}, {"middle", count / 2}, {"last", count - 1}};

    bool ok = true;
    for (const auto& position : positions) {
        int32_t commandId = benchHost.commandIds[position.index];
        // Looked up by the registered word, not by index: commands stand in the order the plug-in
        // registered them, which need not be the order the files were written.
        const BenchTrigger* trigger = FindBenchTrigger(set, benchHost.commandWords[position.index]);
        if (!trigger) {
            std::fprintf(stderr, "registered word %s is not one of the files\n",
                         benchHost.commandWords[position.index]);
            ok = false;
            // Leaves the loop rather than the function, so that unload below still runs; rows
            // already added stay in the table.
            break;
        }
        for (bool privately : {false, true}) {
            if (!SameReply(commandId, trigger->body, privately)) {
                ok = false;
                break;
            }
            BenchRow row{"reply, N=" + std::to_string(count) + ", " + position.which + " (" +
                             std::to_string(trigger->body.size()) + " B), " + (privately ? "private" : "public"),
                         Unit::Seconds,
                         {},
                         {},
                         count == 1000 ? 2.0 : 0};
            // Neither callback can fail, as the replies were compared above; with record false the
            // calls are made but the time is dropped.
            RunInterleaved(
                repetitions,
                [&](bool record) {
                    double seconds = TimeFloor(trigger->body, privately, callsPerSample);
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
