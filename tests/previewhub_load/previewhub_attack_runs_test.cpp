// Raw clients that once froze the hub, denied others a reply, reported a
// failure as success, or made it hold or search input without bound: each
// run prints its figure, and checks what must hold at any speed. Quick
// sizes in CI; RELIABILITY_SIZE=long has the sizes of a busy hub.
// PREVIEWHUB_UNDER_TEST=<unix path> runs another PreviewHub.exe, to compare
// figures with an older build.
#include "hub_process.h"
#include "attack_figures.h"
#include "load_hub.h"
#include "raw_client.h"
#include "reliability_run.h"
#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

bool StartRunHub(HubProcess& hub, const std::vector<std::string>& options, const std::string& folder)
{
    const char* other = std::getenv("PREVIEWHUB_UNDER_TEST");
    if (other != nullptr && *other != '\0')
        return StartHubProgram(hub, other, HubArguments(options), folder);
    return StartHub(hub, HubArguments(options), folder);
}

// Logs in a client whose kernel holds 4 KiB of what it is sent: one that
// does not read holds the hub's bytes, not its own.
bool LogInDeaf(RawClient& client, uint16_t port, const std::string& nick, std::string_view description = "deaf")
{
    return Connect(client, port, 4096) && SendKeyAndNick(client, nick) && CompleteLogin(client, nick, description);
}

// How long a logged-in client waits for the answer to a command.
double AnswerSeconds(RawClient& client, const std::string& ask, const std::string& answer, unsigned timeoutMs)
{
    const std::size_t seen = client.received.size();
    const Clock::time_point start = Clock::now();
    if (!SendBytes(client, ask) || !ReceiveUntil(client, answer, timeoutMs, seen))
        return -1;
    return SecondsSince(start);
}

void Print(const char* run, const std::string& figures)
{
    std::printf("[ PreviewHubAttack ] %s: %s\n", run, figures.c_str());
    std::fflush(stdout);
}

class PreviewHubAttack : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    HubProcess hub;
    uint16_t port = 0;

    void SetUp() override { ASSERT_TRUE(scratch.Created()); }

    void Start(const std::vector<LoadTrigger>& triggers, const std::vector<std::string>& options,
               DWORD timeoutMs = 60000)
    {
        ASSERT_TRUE(WriteTriggerFolder(triggers));
        ASSERT_TRUE(StartRunHub(hub, options, scratch.Path()));
        port = WaitForListeningPort(hub, timeoutMs);
        ASSERT_NE(port, 0) << LogTail(hub);
    }
};

// Clients that pipeline thousands of !help and read nothing: a probe that
// reads is still answered, and soon.
TEST_F(PreviewHubAttack, PipelinedHelpFromClientsThatDoNotReadLeavesAProbeAnswered)
{
    const int clients = Scaled(20, 100);
    const int asks = Scaled(500, 2000);
    std::vector<LoadTrigger> triggers = {{"rules", "", "Be kind."}};
    for (int i = 0; i < 40; ++i)
        triggers.push_back({Numbered("cmd", i), "", "reply " + std::to_string(i)});
    Start(triggers, {});
    RawClient probe;
    ASSERT_TRUE(LogIn(probe, port, "probe"));

    std::string pipeline;
    std::vector<std::unique_ptr<RawClient>> deaf;
    for (int i = 0; i < clients; ++i) {
        const std::string nick = Numbered("deaf", i);
        deaf.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(LogInDeaf(*deaf.back(), port, nick)) << nick;
    }
    for (int i = 0; i < clients; ++i) {
        std::string asking;
        for (int ask = 0; ask < asks; ++ask)
            asking += "<deaf" + std::to_string(i) + "> !help|";
        ASSERT_TRUE(SendBytes(*deaf[i], asking));
    }
    Sleep(500);
    std::vector<double> answers;
    for (int i = 0; i < 5; ++i)
        answers.push_back(AnswerSeconds(probe, "<probe> !rules|", "<Bot> Be kind.|", 60000));
    for (double seconds : answers)
        EXPECT_GE(seconds, 0) << "a probe was not answered\n" << LogTail(hub);
    std::string shown;
    for (double seconds : answers)
        shown += (shown.empty() ? "" : ", ") + Fixed(seconds, 2) + " s";
    Print("pipelined !help", std::to_string(clients) + " clients x " + std::to_string(asks) +
                                 " !help, not reading; probe's !rules " + shown);
    deaf.clear();
    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
}

// Five clients ask for a long reply and do not read it; one that reads
// gets it whole every time it asks.
TEST_F(PreviewHubAttack, ALongReplyReachesAReaderWholeWhileOthersHoldIt)
{
    const std::size_t body = LongRun() ? 100u << 20 : 8u << 20;
    const std::vector<std::string> options =
        LongRun() ? std::vector<std::string>{} : std::vector<std::string>{"--max-queued-total", "33554432"};
    Start({{"big", "", std::string(body, 'B')}}, options);
    std::vector<std::unique_ptr<RawClient>> deaf;
    for (int i = 0; i < 5; ++i) {
        const std::string nick = Numbered("deaf", i);
        deaf.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(LogInDeaf(*deaf.back(), port, nick)) << nick;
        ASSERT_TRUE(SendBytes(*deaf.back(), "<" + nick + "> !big|"));
        ASSERT_TRUE(WaitForLog(hub, nick + " ran !big", 60000)) << LogTail(hub);
    }
    RawClient reader;
    ASSERT_TRUE(LogIn(reader, port, "reader"));
    const std::string reply = "<Bot> " + std::string(body, 'B') + "|";
    constexpr int ASKS = 3;
    int whole = 0;
    for (int ask = 0; ask < ASKS; ++ask) {
        const std::size_t seen = reader.received.size();
        if (!SendBytes(reader, "<reader> !big|") || !ReceiveUntil(reader, "|", 120000, seen + reply.size() - 1))
            break;
        whole += reader.received.compare(seen, reply.size(), reply) == 0;
        reader.received.erase(seen);
    }
    EXPECT_EQ(whole, ASKS) << LogTail(hub);
    EXPECT_FALSE(reader.closedByHub);
    Print("long reply held by five that do not read", std::to_string(body) + " bytes; the reader got it whole " +
                                                          std::to_string(whole) + " of " + std::to_string(ASKS) +
                                                          " times");
    deaf.clear();
    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
}

// A reply larger than the bound on everything held: the plug-in is told it
// failed, the log says so, the asker is told and stays.
TEST_F(PreviewHubAttack, AReplyLargerThanTheBoundIsReportedUndelivered)
{
    const std::size_t body = LongRun() ? 100u << 20 : 2u << 20;
    const std::string bound = LongRun() ? "67108864" : "1048576";
    Start({{"big", "", std::string(body, 'B')}, {"ping", "", "pong"}}, {"--max-queued-total", bound});
    RawClient asker;
    ASSERT_TRUE(LogIn(asker, port, "asker"));
    const std::size_t seen = asker.received.size();
    ASSERT_TRUE(SendBytes(asker, "<asker> !big|"));
    ASSERT_TRUE(WaitForLog(hub, "asker ran !big", 60000)) << LogTail(hub);
    const bool told = ReceiveUntil(asker, "more than this hub holds for one client", 10000, seen);
    const bool stays = SendBytes(asker, "<asker> !ping|") && ReceiveUntil(asker, "<Bot> pong|", 10000, seen);
    const std::string log = HubLogText(hub);
    const std::size_t line = log.find("asker ran !big");
    const std::string logged = log.substr(line, log.find('\n', line) - line);
    EXPECT_TRUE(told) << asker.received.substr(seen, 300);
    EXPECT_TRUE(stays) << LogTail(hub);
    EXPECT_NE(logged.find("not delivered"), std::string::npos) << logged;
    Print("reply over the bound", std::to_string(body) + " bytes at a bound of " + bound + ": the asker received " +
                                      std::to_string(asker.received.size() - seen) + " bytes, " +
                                      (stays ? "stays" : "was dropped") + "; log: " + logged.substr(0, 200));
    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
}

// Clients with long $MyINFOs and a few that ask for the nick list over and
// over: a probe's replies stay quick.
TEST_F(PreviewHubAttack, NickListRequestsWithLongMyInfosLeaveProbesQuick)
{
    const int clients = Scaled(60, 300);
    const int askers = Scaled(3, 10);
    Start({{"ping", "", "pong"}}, {});
    const std::string description(60000, 'i');
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < clients; ++i) {
        crowd.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(Connect(*crowd.back(), port) && SendKeyAndNick(*crowd.back(), Numbered("c", i)));
        ASSERT_TRUE(SendBytes(*crowd.back(), MyInfoOf(Numbered("c", i), description)));
    }
    RawClient probe;
    ASSERT_TRUE(LogIn(probe, port, "probe"));
    std::atomic<bool> stop{false};
    std::vector<std::thread> asking;
    for (int i = 0; i < askers; ++i)
        asking.emplace_back([&, i] {
            RawClient asker;
            if (!Connect(asker, port) || !SendKeyAndNick(asker, Numbered("asker", i)))
                return;
            char buffer[65536];
            while (!stop) {
                if (!SendBytes(asker, "$GetNickList|"))
                    return;
                // Reads the list as it comes, a little behind the asking.
                for (int reads = 0; reads < 64 && recv(asker.socket, buffer, sizeof buffer, 0) > 0; ++reads) {
                }
            }
        });
    Sleep(1000);
    std::vector<double> answers;
    for (int i = 0; i < 20; ++i)
        answers.push_back(AnswerSeconds(probe, "<probe> !ping|", "<Bot> pong|", 30000));
    stop = true;
    for (std::thread& thread : asking)
        thread.join();
    for (double seconds : answers)
        EXPECT_GE(seconds, 0) << "a probe was not answered\n" << LogTail(hub);
    std::sort(answers.begin(), answers.end());
    Print("nick list amplification", std::to_string(clients) + " clients with 60 KB $MyINFOs, " +
                                         std::to_string(askers) + " asking for the nick list; probe replies median " +
                                         Fixed(answers[answers.size() / 2], 3) + " s, max " + Fixed(answers.back(), 3) +
                                         " s");
    crowd.clear();
    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
}

// Many clients each sending an unfinished message as long as the bound on
// one message: the hub holds no more than its bound on everything.
TEST_F(PreviewHubAttack, UnfinishedMessagesStayWithinTheBound)
{
    const std::size_t message = LongRun() ? 8u << 20 : 1u << 20;
    const int clients = Scaled(100, 235);
    const std::size_t bound = LongRun() ? 256u << 20 : 32u << 20;
    Start({{"ping", "", "pong"}},
          {"--max-message", std::to_string(message), "--max-queued-total", std::to_string(bound)});
    const HubStats start = AskHubStats(hub);
    ASSERT_TRUE(start.valid) << LogTail(hub);
    RawClient probe;
    ASSERT_TRUE(LogIn(probe, port, "probe"));
    std::vector<std::unique_ptr<RawClient>> senders(static_cast<std::size_t>(clients));
    std::vector<std::thread> sending;
    const std::string chunk(65536, 'u');
    for (int i = 0; i < clients; ++i)
        sending.emplace_back([&, i] {
            auto& sender = senders[static_cast<std::size_t>(i)];
            sender = std::make_unique<RawClient>();
            const std::string nick = Numbered("u", i);
            if (!LogIn(*sender, port, nick))
                return;
            const DWORD sendTimeoutMs = 5000;
            setsockopt(sender->socket, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&sendTimeoutMs),
                       sizeof sendTimeoutMs);
            SendBytes(*sender, "<" + nick + "> ");
            for (std::size_t sent = 0; sent + chunk.size() < message && SendBytes(*sender, chunk);
                 sent += chunk.size()) {
            }
        });
    for (std::thread& thread : sending)
        thread.join();
    // The hub reads what the kernels hold for a while after the sends end.
    HubStats peak;
    for (int i = 0; i < 6; ++i) {
        const HubStats now = AskHubStats(hub);
        if (now.valid && (!peak.valid || now.bytes > peak.bytes))
            peak = now;
        Sleep(500);
    }
    const bool answered = AnswerSeconds(probe, "<probe> !ping|", "<Bot> pong|", 30000) >= 0;
    EXPECT_TRUE(peak.valid) << LogTail(hub);
    EXPECT_LE(peak.bytes, start.bytes + bound + bound / 4) << LogTail(hub);
    EXPECT_TRUE(answered) << LogTail(hub);
    Print("unfinished messages", std::to_string(clients) + " clients each sending " + std::to_string(message) +
                                     " bytes without an end at a bound of " + std::to_string(bound) +
                                     ": hub heap in use " + std::to_string(peak.bytes - start.bytes) +
                                     " bytes over its start; probe " + (answered ? "answered" : "not answered"));
    senders.clear();
    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
}

// One long message that comes in many pieces costs the hub time in
// proportion to its length, not to its square.
TEST_F(PreviewHubAttack, OneLongMessageIsSearchedOnce)
{
    const std::size_t message = LongRun() ? 64u << 20 : 8u << 20;
    Start({{"ping", "", "pong"}}, {"--max-message", "67108864"});
    RawClient sender;
    ASSERT_TRUE(LogIn(sender, port, "sender"));
    // Wall time from the first byte to the answer after the message: the
    // hub reads as fast as it searches. (Wine's GetProcessTimes does not
    // count another process's threads, so no processor time is taken.)
    const Clock::time_point start = Clock::now();
    const std::string chunk(16384, 'm');
    // A command the hub answers with nothing: the figure is the search for
    // its end, not relaying it.
    std::string_view head = "$Unanswered ";
    ASSERT_TRUE(SendBytes(sender, head));
    std::size_t sent = head.size();
    while (sent + chunk.size() + 1 < message && SendBytes(sender, chunk))
        sent += chunk.size();
    ASSERT_TRUE(SendBytes(sender, "|"));
    const double answer = AnswerSeconds(sender, "<sender> !ping|", "<Bot> pong|", 600000);
    const double seconds = SecondsSince(start);
    EXPECT_GE(answer, 0) << LogTail(hub);
    Print("one long message", std::to_string(sent + 1) + " bytes in pieces of 16 KiB: taken and answered after in " +
                                  Fixed(seconds, 2) + " s");
    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
}

// Clients that trickle the end of a long unfinished message, then stop: the
// hub's processor stays mostly idle, and each is dropped once its message
// is older than --max-lag.
TEST_F(PreviewHubAttack, TricklingClientsCostLittleAndAreDroppedAfterTheLag)
{
    const int clients = Scaled(10, 40);
    const std::size_t head = LongRun() ? 12u << 20 : 2u << 20;
    const unsigned lagSeconds = LongRun() ? 30 : 3;
    Start({{"ping", "", "pong"}},
          {"--max-message", "16777216", "--max-lag", std::to_string(lagSeconds), "--max-queued-total", "1073741824"});
    std::vector<std::unique_ptr<RawClient>> tricklers;
    const std::string chunk(65536, 't');
    for (int i = 0; i < clients; ++i) {
        const std::string nick = Numbered("t", i);
        tricklers.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(LogIn(*tricklers.back(), port, nick));
        ASSERT_TRUE(SendBytes(*tricklers.back(), "<" + nick + "> "));
        for (std::size_t sent = 0; sent < head; sent += chunk.size())
            ASSERT_TRUE(SendBytes(*tricklers.back(), chunk));
    }
    // A probe's answers while they trickle: a hub busy searching answers late.
    RawClient probe;
    ASSERT_TRUE(LogIn(probe, port, "probe"));
    const Clock::time_point start = Clock::now();
    const double trickleSeconds = lagSeconds * 0.8;
    std::vector<double> answers;
    while (SecondsSince(start) < trickleSeconds) {
        for (auto& trickler : tricklers)
            SendBytes(*trickler, "t");
        answers.push_back(AnswerSeconds(probe, "<probe> !ping|", "<Bot> pong|", 30000));
        Sleep(20);
    }
    std::sort(answers.begin(), answers.end());
    EXPECT_GE(answers.front(), 0) << "a probe was not answered\n" << LogTail(hub);
    Print("trickling clients",
          std::to_string(clients) + " clients trickling onto " + std::to_string(head) + "-byte unfinished messages: " +
              std::to_string(answers.size()) + " probe answers while they trickled, median " +
              Fixed(answers[answers.size() / 2], 3) + " s, max " + Fixed(answers.back(), 3) + " s");
    // Dropped once their messages are older than --max-lag: one deadline
    // for all of them.
    const double deadline = lagSeconds + 15.0;
    int dropped = 0;
    for (auto& trickler : tricklers) {
        const double left = deadline - SecondsSince(start);
        dropped += left > 0 && WaitUntilClosed(*trickler, static_cast<unsigned>(left * 1000));
    }
    const double droppedAfter = SecondsSince(start);
    EXPECT_EQ(dropped, clients) << LogTail(hub);
    EXPECT_NE(HubLogText(hub).find("an unfinished message of "), std::string::npos) << LogTail(hub);
    Print("trickling clients", std::to_string(dropped) + " of " + std::to_string(clients) + " dropped within " +
                                   Fixed(droppedAfter, 1) + " s of the trickle's start (--max-lag " +
                                   std::to_string(lagSeconds) + ")");
    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
}

// Start and stop with many triggers: the stop (the end of the hub's input)
// must end with every registration taken back, well within the few seconds
// Windows gives a console program whose window is closed.
TEST_F(PreviewHubAttack, ManyTriggersStartAndStopInTimeLinearInTheirNumber)
{
    std::vector<std::size_t> sizes = {2000};
    if (LongRun())
        sizes = {10000, 100000};
    for (std::size_t count : sizes) {
        ScratchDirectory folder;
        ASSERT_TRUE(folder.Created());
        ASSERT_TRUE(MakeDirectory("Plugins") && MakeDirectory("Plugins\\Lumbrels"));
        // Written plainly: the safe writer would take minutes for a big folder.
        for (std::size_t i = 0; i < count; ++i) {
            const std::string word = Numbered("r", static_cast<int>(i));
            std::string bytes(768, '\0');
            bytes.replace(0, word.size(), word);
            bytes.replace(256, 11, "a help line");
            ASSERT_TRUE(WriteBytesToFile("Plugins\\Lumbrels\\" + word + ".trig", bytes + "reply")) << word;
        }
        HubProcess many;
        const Clock::time_point started = Clock::now();
        ASSERT_TRUE(StartRunHub(many, {}, folder.Path()));
        ASSERT_NE(WaitForListeningPort(many, 1800000), 0u) << LogTail(many);
        const double startSeconds = SecondsSince(started);
        const Clock::time_point stopping = Clock::now();
        const int status = StopHub(many, 1800000);
        const double stopSeconds = SecondsSince(stopping);
        EXPECT_EQ(status, 0) << LogTail(many);
        EXPECT_NE(HubLogText(many).find(NOTHING_REGISTERED), std::string::npos) << LogTail(many);
        EXPECT_NE(HubLogText(many).find("registered: " + std::to_string(count) + " command(s)"), std::string::npos)
            << LogTail(many);
        Print("many triggers", std::to_string(count) + " triggers: start " + Fixed(startSeconds, 2) + " s, stop " +
                                   Fixed(stopSeconds, 2) + " s");
    }
}

// Two clients flood main chat and private messages to a slow reader with
// lines of 65,000 bytes while a probe asks !rules every half second: the
// flooders are held to their pace, the probe is answered each time, and
// nobody else's reply is refused for the bytes the flood makes the hub hold.
TEST_F(PreviewHubAttack, TwoFloodersOfLongLinesAreHeldNotTheirReaders)
{
    const double floodSeconds = Scaled(5, 35);
    Start({{"rules", "", "Be kind."}}, {});
    RawClient probe;
    RawClient slow;
    RawClient chatter;
    RawClient messenger;
    ASSERT_TRUE(LogIn(probe, port, "probe"));
    ASSERT_TRUE(Connect(slow, port, 4096) && SendKeyAndNick(slow, "slow") && CompleteLogin(slow, "slow"));
    ASSERT_TRUE(LogIn(chatter, port, "chatter"));
    ASSERT_TRUE(LogIn(messenger, port, "messenger"));
    for (RawClient* client : {&slow, &chatter, &messenger}) {
        u_long nonBlocking = 1;
        ioctlsocket(client->socket, FIONBIO, &nonBlocking);
    }
    const std::string text(65000 - 40, 'f');
    const std::string chatLine = "<chatter> " + text + "|";
    const std::string privateLine = "$To: slow From: messenger $<messenger> " + text + "|";
    std::atomic<bool> flooding{true};
    std::atomic<uint64_t> slowRead{0};
    // Each flooder sends as fast as its socket takes; the reader takes about
    // 300 KB/s.
    auto flood = [&](RawClient& client, const std::string& line, std::atomic<uint64_t>& sent) {
        std::size_t at = 0;
        while (flooding) {
            const int took = send(client.socket, line.data() + at, static_cast<int>(line.size() - at), 0);
            if (took > 0) {
                sent += static_cast<uint64_t>(took);
                at = (at + static_cast<std::size_t>(took)) % line.size();
            } else {
                Sleep(5);
            }
        }
    };
    std::atomic<uint64_t> chatterSent{0};
    std::atomic<uint64_t> messengerSent{0};
    std::thread reader([&] {
        char buffer[4096];
        while (flooding) {
            // About 300 KB/s: 30 KB every 100 ms, as far as it gets them.
            for (int taken = 0, got; taken < 30000 && (got = recv(slow.socket, buffer, sizeof buffer, 0)) > 0;
                 taken += got)
                slowRead += static_cast<uint64_t>(got);
            Sleep(100);
        }
    });
    std::thread chatting([&] { flood(chatter, chatLine, chatterSent); });
    std::thread messaging([&] { flood(messenger, privateLine, messengerSent); });
    const Clock::time_point start = Clock::now();
    double slowest = 0;
    int unanswered = 0;
    while (SecondsSince(start) < floodSeconds) {
        const double seconds = AnswerSeconds(probe, "<probe> !rules|", "<Bot> Be kind.|", 10000);
        if (seconds < 0)
            ++unanswered;
        slowest = std::max(slowest, seconds);
        probe.received.clear();
        Sleep(500);
    }
    flooding = false;
    chatting.join();
    messaging.join();
    reader.join();
    const std::string log = HubLogText(hub);
    EXPECT_EQ(unanswered, 0) << LogTail(hub);
    const bool held = log.find("faster than") != std::string::npos;
    const bool slowDropped = log.find("(slow,") != std::string::npos;
    const bool flooderDropped =
        log.find("(chatter,") != std::string::npos || log.find("(messenger,") != std::string::npos;
    const bool refused = log.find("not delivered to client") != std::string::npos;
    std::string drops;
    for (std::size_t at = log.find("dropping client"); at != std::string::npos;
         at = log.find("dropping client", at + 1))
        drops += "\n    " + log.substr(at, std::min<std::size_t>(log.find('\n', at) - at, 160));
    Print("flood of 65,000-byte lines",
          Fixed(floodSeconds, 0) + " s: the chatter's socket took " + std::to_string(chatterSent / 1000) +
              " KB, the messenger's " + std::to_string(messengerSent / 1000) + " KB; the slow reader read " +
              std::to_string(slowRead / 1000) + " KB" + (slowDropped ? " and was dropped" : " and stayed") +
              "; flooders " + (flooderDropped ? "dropped" : "not dropped") + ", " + (held ? "held" : "not held") +
              "; refusals for the bound: " + (refused ? "some" : "none") + "; probe's slowest !rules " +
              Fixed(slowest, 2) + " s" + drops);
    EXPECT_EQ(StopHub(hub, 60000), 0) << LogTail(hub);
}

}  // namespace
