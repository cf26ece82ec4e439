// When the hub reloads the plug-in for a changed trigger folder, and what
// its log says changed.
#include "folder_changes.h"
#include "folder_notices.h"
#include "reload_timing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The times (ms) at which the loop asks whether a reload is due, with the
// changes seen and the reloads' lengths: the times at which it reloads.
struct ChangeRun {
    std::vector<uint64_t> changesAt;
    uint64_t reloadTakes = 0;
    uint64_t until = 0;
};

std::vector<uint64_t> ReloadsOf(const ChangeRun& run)
{
    ReloadTiming timing;
    std::vector<uint64_t> reloads;
    std::size_t next = 0;
    // A pass of the loop every 50 ms, a reload taking its length on top.
    for (uint64_t now = 0; now <= run.until; now += 50) {
        while (next < run.changesAt.size() && run.changesAt[next] <= now) {
            NoteFolderChange(timing, now);
            ++next;
        }
        if (!ReloadDue(timing, now))
            continue;
        reloads.push_back(now);
        now += run.reloadTakes;
        NoteReloadEnded(timing, now);
    }
    return reloads;
}

TEST(NativeReloadTiming, AReloadWaitsForASecondWithoutChangeAndComesOncePerQuietSecond)
{
    std::vector<uint64_t> copying;  // a change every 100 ms for 10 s: 10,000 files copied in
    for (uint64_t at = 0; at < 10000; at += 100)
        copying.push_back(at);
    struct Case {
        const char* what;
        ChangeRun run;
        std::vector<uint64_t> reloads;
    };
    const Case cases[] = {
        {"nothing changes", {{}, 0, 5000}, {}},
        {"one change: a second later", {{100}, 0, 5000}, {1100}},
        {"a save's three changes: a second after the last", {{100, 150, 400}, 0, 5000}, {1400}},
        {"changes closer than a second: one reload at the end", {{0, 900, 1800, 2700}, 0, 6000}, {3700}},
        {"a folder being filled for 10 s: once, when it is whole", {copying, 0, 15000}, {10900}},
        {"two changes two seconds apart: two reloads", {{0, 2000}, 0, 6000}, {1000, 3000}},
        // Seen after a long reload, a change waits a second from then:
        // the loop serves at least a second between two reloads.
        {"a change during a 3 s reload", {{0, 1500}, 3000, 9000}, {1000, 5050}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReloadsOf(c.run), c.reloads) << c.what;
}

TEST(NativeReloadTiming, NoReloadSoonerThanASecondAfterTheLastEnded)
{
    ReloadTiming timing;
    NoteFolderChange(timing, 0);
    ASSERT_TRUE(ReloadDue(timing, 1000));
    NoteReloadEnded(timing, 5000);
    EXPECT_FALSE(ReloadDue(timing, 6000)) << "nothing changed since";
    // A change stamped before the reload's end (a clock read earlier).
    NoteFolderChange(timing, 4500);
    EXPECT_FALSE(ReloadDue(timing, 5500));
    EXPECT_FALSE(ReloadDue(timing, 5999));
    EXPECT_TRUE(ReloadDue(timing, 6000));
}

KnownTrigger Loads(const std::string& file, const std::string& word, uint64_t digest, uint64_t size = 800)
{
    return {file, true, word, digest, size, ""};
}

KnownTrigger Skipped(const std::string& file, const std::string& reason, uint64_t size = 10)
{
    return {file, false, "", 0, size, reason};
}

TEST(NativeFolderChanges, EachEntryAddedChangedOrRemovedIsALineWithItsFileAndWord)
{
    const KnownTriggers start = {Loads("rules.trig", "rules", 1), Loads("faq.trig", "faq", 2),
                                 Skipped("short.trig", "shorter than a trigger's head")};
    struct Case {
        const char* what;
        KnownTriggers after;
        Lines lines;
    };
    const Case cases[] = {
        {"nothing", start, {}},
        {"added", {start[0], start[1], start[2], Loads("cafe.trig", "cafe", 3)}, {"added: cafe.trig (!cafe)"}},
        {"rewritten with a text of the same size",
         {Loads("rules.trig", "rules", 9), start[1], start[2]},
         {"changed: rules.trig (!rules)"}},
        {"a new command word",
         {Loads("rules.trig", "regeln", 9), start[1], start[2]},
         {"changed: rules.trig (!regeln, was !rules)"}},
        {"removed", {start[0], start[2]}, {"removed: faq.trig (!faq)"}},
        {"renamed: one removed, one added",
         {start[0], Loads("help.trig", "faq", 2), start[2]},
         {"added: help.trig (!faq)", "removed: faq.trig (!faq)"}},
        {"skipped now",
         {start[0], Skipped("faq.trig", "held open by another program", 800), start[2]},
         {"changed: faq.trig (skipped, was !faq)"}},
        {"loads now",
         {start[0], start[1], Loads("short.trig", "short", 4)},
         {"changed: short.trig (!short, was skipped)"}},
        {"skipped for another reason",
         {start[0], start[1], Skipped("short.trig", "a folder", 0)},
         {"changed: short.trig (skipped)"}},
        {"in another order only", {start[2], start[1], start[0]}, {}},
        {"all gone", {}, {"removed: rules.trig (!rules)", "removed: faq.trig (!faq)", "removed: short.trig (skipped)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderChangeLines(start, c.after), c.lines) << c.what;
}

TEST(NativeFolderChanges, ACommandWordIsShownAsTheLogShowsOne)
{
    EXPECT_EQ(FolderChangeLines({}, {Loads("tab.trig", "a\tb", 1)}), Lines{"added: tab.trig (!a\\tb)"});
}

// The records as the system lays them out: the next record's offset (0 for
// the last), the action, the name's length in bytes, the name in UTF-16,
// each record padded to four bytes.
std::vector<unsigned char> Notices(const std::vector<std::u16string>& names)
{
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::size_t start = bytes.size();
        const uint32_t length = static_cast<uint32_t>(2 * names[i].size());
        const uint32_t next = i + 1 == names.size() ? 0 : (12 + length + 3) / 4 * 4;
        const uint32_t head[3] = {next, 1, length};
        bytes.resize(start + 12 + length);
        std::memcpy(bytes.data() + start, head, sizeof head);
        std::memcpy(bytes.data() + start + 12, names[i].data(), length);
        if (next != 0)
            bytes.resize(start + next);
    }
    return bytes;
}

TEST(NativeFolderNotices, OnlyANameEndingInDotTrigConcernsATrigger)
{
    struct Case {
        const char* what;
        std::vector<std::u16string> names;
        bool trigger;
    };
    const Case cases[] = {
        {"a trigger", {u"cafe.trig"}, true},
        {"in capitals", {u"CAFE.TRIG"}, true},
        {"a text file", {u"notes.txt"}, false},
        {"a name holding .trig", {u"rules.trig.txt"}, false},
        {"a temporary file", {u"cafe.trig~"}, false},
        {"no name before the dot", {u".trig"}, true},
        {"too short", {u"trig"}, false},
        {"a text file, then a trigger", {u"notes.txt", u"x", u"rules.trig"}, true},
        {"a trigger among others", {u"a.tmp", u"caf\u00e9.trig", u"b.bak"}, true},
        {"none of three", {u"a.tmp", u"b.bak", u"c.txt"}, false},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = Notices(c.names);
        EXPECT_EQ(NoticesNameATrigger(bytes.data(), bytes.size()), c.trigger) << c.what;
    }
}

TEST(NativeFolderNotices, RecordsCutShortCountAsATriggerForWhatTheyNamedIsNotKnown)
{
    const std::vector<unsigned char> two = Notices({u"a.txt", u"b.txt"});
    ASSERT_FALSE(NoticesNameATrigger(two.data(), two.size()));
    EXPECT_TRUE(NoticesNameATrigger(two.data(), 0)) << "none: the records overflowed";
    EXPECT_TRUE(NoticesNameATrigger(two.data(), 11)) << "half a head";
    EXPECT_TRUE(NoticesNameATrigger(two.data(), 15)) << "half a name";
    EXPECT_TRUE(NoticesNameATrigger(two.data(), 24)) << "the second record missing";
    std::vector<unsigned char> odd = Notices({u"a.txt"});
    odd[8] = 9;  // a name of an odd number of bytes
    EXPECT_TRUE(NoticesNameATrigger(odd.data(), odd.size()));
}

}  // namespace
