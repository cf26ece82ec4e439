// What the preview hub tells its operator and its users, seen from outside:
// the trigger files it did not register and why, what trigtool check tells
// of the trigger folder, the help list when there is nothing to list, the heap figure of "stats", and the bound on all
// queues together after many clients left with output still waiting.
#include "hub_fixture.h"
#include "program_run.h"
#include "test_host.h"
#include "trigger_folder_check.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string RealPlugin()
{
    std::wstring path = BesideThisProgram(L"Lumbrel.dll");
    return std::string(path.begin(), path.end());
}

// Starts the hub with the real plug-in in the scratch folder, which holds
// the trigger folder; the port, or 0.
uint16_t StartRealHub(HubProcess& hub, const ScratchDirectory& scratch)
{
    if (!StartHub(hub, {"--plugin", RealPlugin(), "--port", "0"}, scratch.Path()))
        return 0;
    return WaitForListeningPort(hub, 30000);
}

bool PutTrigger(const std::string& file, std::string_view bytes)
{
    return WriteBytesToFile("Plugins\\Lumbrels\\" + file, bytes);
}

// Each file the plug-in skipped or the hub refused gets one line, "not
// registered: FILE: reason", with the reason trigtool check gives; a file
// that registered gets none.
TEST(PreviewHubReports, FilesNotRegisteredAreLoggedWithTheReasonCheckGives)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    ASSERT_TRUE(PutTrigger("good.trig", RawTrigger("good", "about", "", "hello")));
    ASSERT_TRUE(PutTrigger("short.trig", "short"));
    ASSERT_TRUE(PutTrigger("empty.trig", ""));
    ASSERT_TRUE(PutTrigger("twin-a.trig", RawTrigger("twin", "first", "", "a")));
    ASSERT_TRUE(PutTrigger("twin-b.trig", RawTrigger("twin", "second", "", "b")));
    ASSERT_TRUE(PutTrigger("space.trig", RawTrigger("two words", "about", "", "text")));

    // What check says of each, in the plug-in's order, run in the hub's
    // folder.
    FolderCheck check = CheckTriggerFolder(TRIGGER_FOLDER_WIDE);
    AddEntriesNotListed(TRIGGER_FOLDER_WIDE, check);
    std::vector<std::string> skipped;  // whole lines
    std::string laterTwin;
    for (const CheckedEntry& entry : check.entries) {
        if (entry.verdict != TriggerVerdict::Loads)
            skipped.push_back("  not registered: " + entry.file + ": " + entry.reason);
        else if (entry.word == "twin")
            laterTwin = entry.file;  // the last one: the first has the command
    }
    ASSERT_EQ(skipped.size(), 2u);

    HubProcess hub;
    ASSERT_NE(StartRealHub(hub, scratch), 0) << HubLogText(hub);
    const std::string log = HubLogText(hub);
    for (const std::string& line : skipped)
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_NE(log.find("  not registered: " + laterTwin + ": the hub refused its command word !twin; "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("  not registered: space.trig: the hub refused its command word !two words"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("not registered: good.trig"), std::string::npos) << log;
    EXPECT_EQ(log.find("not registered: " + std::string(laterTwin == "twin-a.trig" ? "twin-b" : "twin-a")),
              std::string::npos)
        << log;
    // Before the hub listens, after what it registered.
    EXPECT_LT(log.find("not registered"), log.find("listening on")) << log;
    EXPECT_GT(log.find("not registered"), log.find("registered: ")) << log;
    ExpectStopsLeavingNothingRegistered(hub);

    // The fix the log gives for the text saved as a trigger runs as shown
    // in the hub's folder, where trigtool.exe lies beside the hub.
    const std::string marker = "  not registered: short.trig: ";
    std::size_t at = log.find(marker);
    ASSERT_NE(at, std::string::npos) << log;
    std::string line = log.substr(at, log.find('\n', at) - at);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    ASSERT_NE(line.find(": run: "), std::string::npos) << line;
    const std::string command = line.substr(line.find(": run: ") + 7);
    ASSERT_TRUE(CopyFileW(BesideThisProgram(L"trigtool.exe").c_str(), L"trigtool.exe", TRUE)) << GetLastError();
    wchar_t system[MAX_PATH];
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    ProgramRun ran =
        RunProgram(std::wstring(system, length) + L"\\cmd.exe", L"/c " + std::wstring(command.begin(), command.end()));
    ASSERT_TRUE(ran.finished);
    EXPECT_EQ(ran.exitCode, 0u) << command << "\n" << ran.out << ran.err;
    ProgramRun again = RunProgram(L"trigtool.exe", L"check");
    EXPECT_NE(again.out.find("short.trig: loads as !short\n"), std::string::npos) << again.out;
}

// With no trigger at all, !help still answers, saying there is nothing.
// The items of one section of check's output ("Warnings:", "Notes:"): each
// begins two blanks in, a line further in goes on with the item before.
std::vector<std::string> CheckSection(const std::string& out, const std::string& heading)
{
    std::vector<std::string> items;
    std::string marker = "\n";
    marker.append(heading).append("\n");
    std::size_t at = out.find(marker);
    if (at == std::string::npos)
        return items;
    at += heading.size() + 2;
    while (at < out.size() && out.compare(at, 2, "  ") == 0) {
        std::size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        const std::size_t text = line.find_first_not_of(' ');
        if (text > 2 && !items.empty())
            items.back().append(" ").append(line, text);
        else
            items.push_back(line.substr(2));
        at = end == std::string::npos ? out.size() : end + 1;
    }
    return items;
}

// After its registrations the hub logs what trigtool check, run in the
// hub's folder, tells of the trigger folder: each of its warnings and notes,
// in its words (a name the plug-in does not read, a sub-folder, a trigger
// beside the hub, a text's "|", 8-bit characters).
TEST(PreviewHubReports, TheLogTellsWhatCheckTellsOfTheTriggerFolder)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    ASSERT_TRUE(PutTrigger("good.trig", RawTrigger("good", "about", "", "hello")));
    ASSERT_TRUE(PutTrigger("rules.trig.txt", RawTrigger("rules", "the rules", "", "be kind")));
    ASSERT_TRUE(MakeDirectory("Plugins\\Lumbrels\\old"));
    ASSERT_TRUE(PutTrigger("old\\motd.trig", RawTrigger("motd", "the day's message", "", "hi")));
    ASSERT_TRUE(WriteBytesToFile("faq.trig", RawTrigger("faq", "questions", "", "ask")));
    ASSERT_TRUE(PutTrigger("pipe.trig", RawTrigger("pipe", "about", "", "a|b")));
    ASSERT_TRUE(PutTrigger("cafe.trig", RawTrigger("cafe", "about", "", "caf\xe9")));

    const ProgramRun check = RunProgram(BesideThisProgram(L"trigtool.exe"), L"check", 60000);
    ASSERT_TRUE(check.finished) << check.err;
    const std::vector<std::string> warnings = CheckSection(check.out, "Warnings:");
    const std::vector<std::string> notes = CheckSection(check.out, "Notes:");
    ASSERT_EQ(warnings.size(), 4u) << check.out;
    ASSERT_EQ(notes.size(), 1u) << check.out;

    HubProcess hub;
    ASSERT_NE(StartRealHub(hub, scratch), 0) << HubLogText(hub);
    const std::string log = HubLogText(hub);
    const std::size_t told = log.find("trigtool check of .\\Plugins\\Lumbrels\\ tells:");
    ASSERT_NE(told, std::string::npos) << log;
    EXPECT_GT(told, log.find("registered: ")) << log;
    EXPECT_LT(told, log.find("listening on")) << log;
    for (const std::string& warning : warnings)
        EXPECT_NE(log.find("  warning: " + warning, told), std::string::npos) << warning << "\n" << log;
    for (const std::string& note : notes)
        EXPECT_NE(log.find("  note: " + note, told), std::string::npos) << note << "\n" << log;
    ExpectStopsLeavingNothingRegistered(hub);
}

TEST(PreviewHubReports, HelpWithNoTriggersSaysNoCommandIsRegistered)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    HubProcess hub;
    uint16_t port = StartRealHub(hub, scratch);
    ASSERT_NE(port, 0) << HubLogText(hub);
    EXPECT_NE(HubLogText(hub).find("registered: 0 command(s), 0 help line(s), 0 menu entries"), std::string::npos)
        << HubLogText(hub);
    {
        RawClient alice;
        ASSERT_TRUE(LogIn(alice, port, "alice"));
        std::size_t from = alice.received.size();
        ASSERT_TRUE(SendBytes(alice, "<alice> !help|"));
        EXPECT_TRUE(ReceiveUntil(alice, "<Bot> No commands are registered.|", 5000, from))
            << alice.received.substr(from);
        from = alice.received.size();
        ASSERT_TRUE(SendBytes(alice, "$To: Bot From: alice $<alice> !help|"));
        EXPECT_TRUE(ReceiveUntil(alice, "$To: alice From: Bot $<Bot> No commands are registered.|", 5000, from))
            << alice.received.substr(from);
        EXPECT_TRUE(WaitForLog(hub, "alice ran !help in main chat: 0 help line(s)", 5000)) << HubLogText(hub);
    }
    ExpectStopsLeavingNothingRegistered(hub);
}

// The bytes of the "stats: ... heap in use: N bytes" line after from.
bool StatsHeapBytes(HubProcess& hub, std::size_t& from, unsigned long long& bytes)
{
    if (!SendConsoleLine(hub, "stats"))
        return false;
    const std::string marker = "heap in use: ";
    if (!WaitForLog(hub, marker, 5000, from))
        return false;
    std::string log = HubLogText(hub);
    std::size_t at = log.find(marker, from) + marker.size();
    bytes = std::stoull(log.substr(at));
    from = at;
    return true;
}

// A client's half message of a known size is held by the hub until its
// end comes: "stats" counts it, and stops counting it once it is gone.
TEST(PreviewHubReports, StatsCountsTheHeapAHalfMessageHolds)
{
    constexpr std::size_t HALF = 3'000'000;
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    HubProcess hub;
    uint16_t port = StartTestHub(hub, scratch, {"--max-message", "8000000"});
    ASSERT_NE(port, 0) << HubLogText(hub);
    std::size_t from = 0;
    unsigned long long before = 0, holding = 0, after = 0;
    {
        RawClient alice;
        ASSERT_TRUE(LogIn(alice, port, "alice"));
        ASSERT_TRUE(StatsHeapBytes(hub, from, before)) << HubLogText(hub);
        ASSERT_TRUE(SendBytes(alice, "<alice> " + std::string(HALF, 'h')));
        // Read by the hub as it comes: asked until the figure shows it.
        for (int attempt = 0; attempt < 50 && holding < before + HALF; ++attempt) {
            ASSERT_TRUE(StatsHeapBytes(hub, from, holding)) << HubLogText(hub);
            Sleep(100);
        }
        EXPECT_GE(holding, before + HALF) << "before " << before;
        // Held once (a buffer may grow to twice what it holds), not copied about.
        EXPECT_LE(holding, before + 2 * HALF + 1'000'000) << "before " << before;
        Drop(alice, true);
    }
    ASSERT_TRUE(WaitForLog(hub, "logout: alice", 5000)) << HubLogText(hub);
    ASSERT_TRUE(StatsHeapBytes(hub, from, after)) << HubLogText(hub);
    EXPECT_LT(after, before + HALF / 10) << "before " << before << ", holding " << holding;
    ExpectStopsLeavingNothingRegistered(hub);
}

// Clients that leave with most of a long reply still waiting give its
// bytes back to the hub's bound on all queues: after many of them, a
// client that reads slowly still gets a reply of 8 MiB under a bound of
// 20 MiB, and nobody is dropped for the bound.
TEST(PreviewHubReports, ClientsLeavingWithOutputWaitingGiveItsBytesBack)
{
    constexpr std::size_t HUGE_REPLY = 8u << 20;  // the test plug-in's !huge
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    HubProcess hub;
    uint16_t port = StartTestHub(hub, scratch, {"--max-queued-total", std::to_string(20u << 20), "--max-lag", "3600"});
    ASSERT_NE(port, 0) << HubLogText(hub);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        RawClient leaver;
        const std::string nick = "leaver" + std::to_string(round);
        ASSERT_TRUE(Connect(leaver, port, 4096));
        ASSERT_TRUE(SendKeyAndNick(leaver, nick));
        ASSERT_TRUE(CompleteLogin(leaver, nick));
        ASSERT_TRUE(SendBytes(leaver, "<" + nick + "> !huge|"));
        ASSERT_TRUE(WaitForLog(hub, nick + " ran !huge", 10000)) << HubLogText(hub);
        Drop(leaver, true);
        ASSERT_TRUE(WaitForLog(hub, "logout: " + nick, 10000)) << HubLogText(hub);
    }
    {
        RawClient reader;
        ASSERT_TRUE(Connect(reader, port, 4096));
        ASSERT_TRUE(SendKeyAndNick(reader, "reader"));
        ASSERT_TRUE(CompleteLogin(reader, "reader"));
        std::size_t from = reader.received.size();
        ASSERT_TRUE(SendBytes(reader, "<reader> !huge|"));
        ASSERT_TRUE(WaitForLog(hub, "reader ran !huge", 10000)) << HubLogText(hub);
        Sleep(500);
        EXPECT_TRUE(ReceiveUntil(reader, "|", 60000, from + HUGE_REPLY - 1)) << HubLogText(hub);
        EXPECT_GE(reader.received.size() - from, HUGE_REPLY);
    }
    EXPECT_EQ(HubLogText(hub).find("dropping client"), std::string::npos) << HubLogText(hub);
    ExpectStopsLeavingNothingRegistered(hub);
}

}  // namespace
