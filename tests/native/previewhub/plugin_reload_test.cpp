// The plug-in reloaded while clients stay logged in: the plug-in's own code
// (its two exports over a trigger folder in memory) on the hub's host
// functions and sessions, the folder's watch and the clock scripted here.
#include "folder_watch.h"
#include "host_functions.h"
#include "hub_round.h"
#include "lock_key.h"
#include "memory_file.h"
#include "triggerfolder_platform_stand_in.h"
#include "trigger_file_bytes.h"
#include "nmdc_session.h"
#include "plugin_reload.h"
#include "queued_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

// The plug-in's exports are linked into the test and called directly; SetUp hands the same two
// functions to the reload.
extern "C" const char* InitPlugin(HostLookup lookup);
extern "C" void UnloadPlugin(void);

// The watch and the clock the reload sees.
namespace {

// One object shared by the four functions below, which stand in for the system's watch and clock.
// Tests set it to decide what the reload sees, and SetUp puts it back to its initial state before
// each test.
struct ScriptedWatch {
    bool openable = true;
    std::deque<FolderNews> news;  // one a call, then None
    int opens = 0;
    uint64_t microseconds = 0;
    uint64_t step = 0;  // added at each reading of the clock
} watch;

// Only its address is used, as a handle that is not null.
int watchToken;

}  // namespace

bool OpenFolderWatch(FolderWatch& folderWatch, const wchar_t*)
{
    if (!watch.openable) {
        folderWatch.error = 3;
        return false;
    }
    ++watch.opens;
    folderWatch.handle = &watchToken;
    return true;
}

// Hands out one piece of news a call, in the order the test queued it. Lost also clears the handle
// and sets the error that the log later shows as (error 5), so the reload has to open the watch
// again.
FolderNews TakeFolderNews(FolderWatch& folderWatch)
{
    if (watch.news.empty())
        return FolderNews::None;
    const FolderNews news = watch.news.front();
    watch.news.pop_front();
    if (news == FolderNews::Lost) {
        folderWatch.error = 5;
        folderWatch.handle = nullptr;
    }
    return news;
}

void CloseFolderWatch(FolderWatch& folderWatch)
{
    folderWatch.handle = nullptr;
}

// With a step of 0 the clock stands still during a reload, which is why most tests expect 0 ms in
// the log. With a step of 1000 each reading is a millisecond after the one before.
uint64_t ClockMicroseconds()
{
    watch.microseconds += watch.step;
    return watch.microseconds;
}

namespace {

// The same folder twice: the narrow path starts the keys of the files' bytes, the wide one is the
// key of the folder's listing.
const std::string IN = ".\\Plugins\\Lumbrels\\";
constexpr const wchar_t* FOLDER = L".\\Plugins\\Lumbrels\\";
// Empties the menu a client already has. A reload sends it ahead of the new entries, while a login
// sends the entries without it.
const std::string CLEAR = "$UserCommand 255 1|";

// The context is the fixture's vector, passed in SetUp. The line is copied, as a view need not
// outlive the call.
void KeepLine(void* context, std::string_view line)
{
    static_cast<std::vector<std::string>*>(context)->emplace_back(line);
}

// The bar that ends the chat line is written as &#124; because a plain | would end the
// $UserCommand itself.
std::string Menu(const std::string& title, const std::string& word)
{
    return "$UserCommand 1 1 " + title + "$<%[mynick]> !" + word + "&#124;|";
}

// Each test gets a hub of its own, but the watch, the memory folder and the plug-in's state lie
// outside the fixture, so SetUp and TearDown must reset them or one test would leak into the next.
class NativePluginReload : public ::testing::Test {
protected:
    HubState hub;
    std::vector<std::string> lines;
    PluginReload reload;
    std::vector<ConnectionHandle> closed;
    uint32_t now = 100000;

    void SetUp() override
    {
        watch = ScriptedWatch{};
        ClearMemoryListings();
        MemoryListings()[L".\\"].entries = {{L"Plugins", L"", 0x10}};
        MemoryListings()[FOLDER].entries = {};
        Write(L"rules.trig", "rules", "Rules", "Be nice.");
        // Has to come before InitPlugin, which registers its commands through the host functions,
        // and these act on the hub given here.
        ServeHostFunctions(hub);
        hub.log = HubLogSink{KeepLine, &lines};
        reload.plugin = {InitPlugin, UnloadPlugin, LookUpHostFunction};
        // The watch is opened before the folder is listed and the plug-in started, so a file
        // written during the start would still be noticed.
        StartWatchingTriggerFolder(reload);
        const FolderNames before = ListTriggerFolderNames(hub.log);
        ASSERT_NE(InitPlugin(LookUpHostFunction), nullptr);
        LogTriggerFolderAfterStart(hub, reload, before);
    }
    void TearDown() override
    {
        // The clients leave while the plug-in is still loaded, and only then is it unloaded. After
        // that the hub must hold no registration, which shows that the plug-in takes back
        // everything it registered, in whichever state a test left it.
        CloseEveryClient(hub, closed);
        StopWatchingTriggerFolder(reload);
        UnloadPlugin();
        EXPECT_TRUE(hub.registrations.commands.empty() && hub.registrations.helpLines.empty() &&
                    hub.registrations.userCommands.empty());
        ClearMemoryListings();
    }

    // A trigger file written (or rewritten) into the folder.
    void Write(const std::wstring& name, const std::string& word, const std::string& title, const std::string& body)
    {
        auto& entries = MemoryListings()[FOLDER].entries;
        // A name is listed once, so rewriting a file replaces its bytes and leaves the listing as
        // it was.
        if (std::none_of(entries.begin(), entries.end(), [&](const MemoryEntry& e) { return e.name == name; }))
            entries.emplace_back(name);
        MemoryFolder()[IN + Latin1(name)] = TriggerFileBytes(word, "About " + word, title, body);
    }
    void Remove(const std::wstring& name)
    {
        // A file exists in two places, the listing and the bytes, and has to leave both.
        auto& entries = MemoryListings()[FOLDER].entries;
        entries.erase(
            std::remove_if(entries.begin(), entries.end(), [&](const MemoryEntry& e) { return e.name == name; }),
            entries.end());
        MemoryFolder().erase(IN + Latin1(name));
    }

    Client& LogIn(ConnectionHandle connection, const std::string& nick)
    {
        // The whole login goes in as one input: the key worked out from this client's lock, the
        // nick, then its $MyINFO. Tests keep the returned reference while other clients are added.
        Client& client = AddClient(hub, connection, "10.0.0.1:" + std::to_string(connection), now);
        TakeInput(hub, client,
                  "$Key " + KeyFromLock(client.lock) + "|$ValidateNick " + nick + "|$MyINFO $ALL " + nick +
                      " x$ $LAN(T3)\x01$$0$|",
                  now);
        return client;
    }

    // The loop's passes between rounds, one every 100 ms of the clock,
    // until ms have gone by; how many reloads they made.
    int Pass(uint64_t ms)
    {
        const std::size_t before = Reloads();
        // The scripted clock counts microseconds and the hub's time milliseconds, so both move by
        // the same 100 ms. Pass(2000) makes 20 passes.
        for (uint64_t gone = 0; gone < ms; gone += 100) {
            watch.microseconds += 100 * 1000;
            now += 100;
            ReloadBetweenRounds(hub, reload, now);
        }
        return static_cast<int>(Reloads() - before);
    }
    // A change seen by the watch, then the loop's passes for two seconds.
    int Changed()
    {
        // The news is taken in the first pass, at 100 ms, and the reload comes after a quiet
        // second, in the eleventh pass at 1100 ms. Two seconds therefore hold exactly one reload.
        watch.news.push_back(FolderNews::Changed);
        return Pass(2000);
    }
    std::size_t Reloads() const
    {
        // Counts the line that closes a reload. It is logged as well when the plug-in refuses to
        // start, so a refused start counts as a reload here.
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.starts_with("reloaded in "); });
    }
    // The log's lines from the last reload's first on.
    std::vector<std::string> LastReload() const
    {
        const auto first =
            std::find(lines.rbegin(), lines.rend(), ".\\Plugins\\Lumbrels\\ changed: reloading the plug-in");
        // The search runs from the back to find the latest reload. base() of a reverse iterator
        // points one past the line found, hence the - 1 to include it.
        return first == lines.rend() ? std::vector<std::string>{}
                                     : std::vector<std::string>(first.base() - 1, lines.end());
    }

    std::string Ask(Client& client, const std::string& word)
    {
        // Output still waiting is thrown away first, so the result holds only what the question
        // caused. A word that is no command comes back as the chat line itself.
        Take(client);
        TakeInput(hub, client, "<" + client.nick + "> !" + word + "|", now);
        return Take(client);
    }
};

TEST_F(NativePluginReload, AWrittenRewrittenAndDeletedTriggerIsTakenWhileAClientStaysLoggedIn)
{
    Client& alice = LogIn(1, "alice");
    EXPECT_NE(Take(alice).find(Menu("Rules", "rules")), std::string::npos);
    EXPECT_EQ(Ask(alice, "rules"), "<Bot> Be nice.|");

    // Written.
    Write(L"cafe.trig", "cafe", "Cafe", "Coffee from eight.");
    EXPECT_EQ(Ask(alice, "cafe"), "<alice> !cafe|") << "not a command before the reload";
    ASSERT_EQ(Changed(), 1);
    EXPECT_EQ(LastReload(),
              (std::vector<std::string>{
                  ".\\Plugins\\Lumbrels\\ changed: reloading the plug-in",
                  "  added: cafe.trig (!cafe)",
                  "registered: 2 command(s), 2 help line(s), 2 menu entries",
                  "reloaded in 0 ms (the plug-in 0 ms, check 0 ms); menu entries sent anew to 1 client(s)",
              }));
    EXPECT_EQ(Take(alice), CLEAR + Menu("Rules", "rules") + Menu("Cafe", "cafe"));
    EXPECT_EQ(Ask(alice, "cafe"), "<Bot> Coffee from eight.|");
    EXPECT_EQ(Ask(alice, "help"), "<Bot> Commands:\r\n!rules\t\t\t-\tAbout rules\r\n!cafe\t\t\t-\tAbout cafe|");

    // Rewritten with a text of the same size.
    Write(L"cafe.trig", "cafe", "Cafe", "Coffee from nine.!");
    // Both texts are 18 bytes long, so the file's size cannot give the change away; its content
    // has to be compared.
    ASSERT_EQ(Changed(), 1);
    EXPECT_EQ(LastReload()[1], "  changed: cafe.trig (!cafe)");
    EXPECT_EQ(Take(alice), CLEAR + Menu("Rules", "rules") + Menu("Cafe", "cafe"));
    EXPECT_EQ(Ask(alice, "cafe"), "<Bot> Coffee from nine.!|");

    // Deleted.
    Remove(L"cafe.trig");
    ASSERT_EQ(Changed(), 1);
    EXPECT_EQ(LastReload()[1], "  removed: cafe.trig (!cafe)");
    EXPECT_EQ(Take(alice), CLEAR + Menu("Rules", "rules"));
    EXPECT_EQ(Ask(alice, "cafe"), "<alice> !cafe|");
    EXPECT_EQ(Ask(alice, "help"), "<Bot> Commands:\r\n!rules\t\t\t-\tAbout rules|");
    // Three reloads have run, each unloading and starting the plug-in, and only !rules may be
    // left.
    EXPECT_EQ(hub.registrations.commands.size(), 1u) << "nothing registered twice";
}

TEST_F(NativePluginReload, EveryLoggedInClientGetsItsMenuAnewAndOneLoggingInGetsItOnce)
{
    Client& alice = LogIn(1, "alice");
    Client& bob = LogIn(2, "bob");
    Client& late = AddClient(hub, 3, "10.0.0.1:3", now);  // greeted, not logged in
    Take(alice);
    Take(bob);
    Take(late);
    Write(L"cafe.trig", "cafe", "", "Coffee.");  // no title: no menu entry
    // The new trigger registers a command but no menu entry, yet both logged-in clients still get
    // their whole menu again.
    ASSERT_EQ(Changed(), 1);
    EXPECT_EQ(LastReload().back(),
              "reloaded in 0 ms (the plug-in 0 ms, check 0 ms); menu entries sent anew to 2 client(s)");
    EXPECT_EQ(Take(alice), CLEAR + Menu("Rules", "rules"));
    EXPECT_EQ(Take(bob), CLEAR + Menu("Rules", "rules"));
    EXPECT_EQ(Take(late), "") << "its menu comes at its login";
    TakeInput(hub, late,
              "$Key " + KeyFromLock(late.lock) + "|$ValidateNick carol|$MyINFO $ALL carol x$ $LAN(T3)\x01$$0$|", now);
    const std::string carol = Take(late);
    // Carol has no earlier menu to empty, so her login brings the entries without the clearing
    // command.
    EXPECT_EQ(carol.find(CLEAR), std::string::npos);
    EXPECT_NE(carol.find(Menu("Rules", "rules")), std::string::npos) << carol;
}

TEST_F(NativePluginReload, ChangesInQuickSuccessionMakeOneReloadASecondAfterTheLast)
{
    for (int i = 0; i < 30; ++i) {
        Write(L"f" + std::to_wstring(i) + L".trig", "f" + std::to_string(i), "", "x");
        watch.news.push_back(FolderNews::Changed);
        // Each change comes 300 ms after the one before, so the quiet second starts over every
        // time and nothing is reloaded for nine seconds.
        ASSERT_EQ(Pass(300), 0) << "still changing after " << i;
    }
    // The last change was taken in the first pass of its 300 ms, so 200 ms have gone by since.
    // These 700 ms bring it to 900, and the first pass of the next call reaches 1000, when the
    // reload is due.
    EXPECT_EQ(Pass(700), 0);
    EXPECT_EQ(Pass(400), 1);
    // The 30 new files and rules.trig.
    EXPECT_EQ(hub.registrations.commands.size(), 31u);
    EXPECT_EQ(Pass(5000), 0) << "nothing changed since";
}

TEST_F(NativePluginReload, ARefusingStartLeavesTheHubWithoutTriggersAndTheNextChangeTriesAgain)
{
    Client& alice = LogIn(1, "alice");
    Take(alice);
    // Makes InitPlugin return null at the reload, after the running plug-in has already been
    // unloaded.
    MemoryTriggerFolderMakeable() = false;
    ASSERT_EQ(Changed(), 1);
    const std::vector<std::string> refused = LastReload();
    EXPECT_NE(std::find(refused.begin(), refused.end(),
                        "the plug-in refused to start again (InitPlugin returned null): the hub runs without "
                        "triggers; the next change in .\\Plugins\\Lumbrels\\ tries again"),
              refused.end());
    EXPECT_TRUE(hub.registrations.commands.empty());
    EXPECT_EQ(Take(alice), CLEAR) << "its menu emptied";
    EXPECT_EQ(Ask(alice, "rules"), "<alice> !rules|");
    EXPECT_EQ(Ask(alice, "help"), "<Bot> No commands are registered.|");

    // No trigger file is touched between the two attempts: the next change seen is enough to start
    // the plug-in again.
    MemoryTriggerFolderMakeable() = true;
    ASSERT_EQ(Changed(), 1);
    EXPECT_EQ(LastReload()[2], "registered: 1 command(s), 1 help line(s), 1 menu entry");
    EXPECT_EQ(Take(alice), CLEAR + Menu("Rules", "rules"));
    EXPECT_EQ(Ask(alice, "rules"), "<Bot> Be nice.|");
}

TEST_F(NativePluginReload, TheLogGivesTheReloadsDurationAndCheckFindingsForTheFolder)
{
    Write(L"two words.trig", "two words", "", "x");
    // Set only now, after SetUp, so the durations below come from the reload's own readings of the
    // clock.
    watch.step = 1000;  // each reading of the clock a millisecond later
    watch.news.push_back(FolderNews::Changed);
    ASSERT_EQ(Pass(2000), 1);
    const std::vector<std::string> log = LastReload();
    // What changed, then what is registered, then check's findings.
    const auto at = [&log](std::string_view start) {
        // Gives the index of the first line with that start, or the log's size if there is none.
        // The chain of comparisons ends below the size, so it also proves that each line was
        // found.
        return std::find_if(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(start); }) -
               log.begin();
    };
    const auto added = at("  added: two words.trig (!two words)");
    const auto registered = at("registered: 1 command(s), 1 help line(s), 1 menu entry");
    const auto refused = at("  not registered: two words.trig: the hub refused its command word !two words");
    const auto told = at("trigtool check of .\\Plugins\\Lumbrels\\ tells:");
    EXPECT_LT(added, registered);
    EXPECT_LT(registered, refused);
    EXPECT_LT(refused, told);
    EXPECT_LT(told, static_cast<long>(log.size()) - 1) << "check's warning of the blank";
    // The figures count clock readings: the total spans three steps of a millisecond, the plug-in
    // and the check one each. A further reading inside the reload would change them.
    EXPECT_EQ(log.back(), "reloaded in 3 ms (the plug-in 1 ms, check 1 ms); menu entries sent anew to 0 client(s)");
}

TEST_F(NativePluginReload, AWatchLostIsOpenedAgainAndWhatHappenedMeanwhileIsReloaded)
{
    EXPECT_EQ(lines[lines.size() - 1], "watching .\\Plugins\\Lumbrels\\: a change there reloads the plug-in");
    // The watch ends (the folder removed, say): that is a change too.
    watch.news.push_back(FolderNews::Lost);
    // Keeps the watch from being opened again, so the hub stays unwatched after the reload that
    // the loss itself sets off.
    watch.openable = false;
    Write(L"cafe.trig", "cafe", "", "Coffee.");
    ASSERT_EQ(Pass(2000), 1);
    EXPECT_EQ(LastReload()[1], "  added: cafe.trig (!cafe)");
    // Many passes go by without a watch, but its loss is logged once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "stopped watching .\\Plugins\\Lumbrels\\ (error 5): it is watched again once it is there"),
              1);
    // Unwatched, nothing is seen; watched again, what happened meanwhile is.
    Write(L"faq.trig", "faq", "", "Ask.");
    // faq.trig was written while nothing watched, so no reload may come from it yet.
    EXPECT_EQ(Pass(3000), 0);
    watch.openable = true;
    // Opening the watch again counts as a change, since earlier ones may have been missed. The
    // quiet second follows it, so the hub has to try again within the first second of these two.
    ASSERT_EQ(Pass(2000), 1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "watching .\\Plugins\\Lumbrels\\ again"), lines.end());
    EXPECT_EQ(LastReload()[1], "  added: faq.trig (!faq)");
    EXPECT_EQ(Pass(3000), 0);
}

}  // namespace
