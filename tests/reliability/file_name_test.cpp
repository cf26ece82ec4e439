// Trigger files whose names the 8-bit code page cannot write exactly. The
// 8-bit listing spells such a name as near as it can ("a.trig" for
// "\u0101.trig", "?.trig" for "\u0436.trig"), and opening that spelling
// may open another file. Each file must be read as itself or not at all:
// no trigger is registered twice, none in place of another.
#include "scratch_directory.h"
#include "test_host.h"
#include "trigger_file.h"
#include "trigger_folder.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Whether the 8-bit code page writes the name exactly, so that the 8-bit
// text opens this file and no other.
bool ExactIn8Bit(const std::wstring& name)
{
    char narrow[2 * MAX_PATH];
    wchar_t back[MAX_PATH];
    return WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr) &&
           MultiByteToWideChar(CP_ACP, 0, narrow, -1, back, MAX_PATH) && name == back;
}

// The short (8.3) name the file system gives the file, if it gives one
// that differs from the long name.
std::wstring ShortName(const std::wstring& path)
{
    wchar_t shortPath[MAX_PATH];
    DWORD length = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || path == shortPath)
        return L"";
    std::wstring text(shortPath, length);
    return text.substr(text.find_last_of(L'\\') + 1);
}

TEST(TriggerFileNames, EachFileIsReadAsItselfOrNotAtAll)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());

    struct Case {
        std::wstring name;
        std::string word;
    } cases[] = {
        {L"a.trig", "plain"},           {L"\u0101.trig", "macron"},  // spelt "a.trig" in 8 bits: the file above
        {L"\u0436.trig", "cyrillic"},                                // spelt "?.trig"
        {L"caf\u00e9.trig", "acute"},                                // exact in the Western code pages
        {L"\u20ac\u0153.trig", "euro"},                              // exact in 1252, not in every code page
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        std::wstring path = L"Plugins\\Lumbrels\\" + c.name;
        ASSERT_TRUE(WriteBytesToWideFile(path, RawTrigger(c.word, "about", "", "text of " + c.word))) << c.word;
        // A file loads when it has a name the 8-bit text can reach exactly:
        // its own, or else its short name.
        std::wstring shortName = ShortName(path);
        bool reachable = ExactIn8Bit(c.name) || (!shortName.empty() && ExactIn8Bit(shortName));
        std::printf("[ TriggerFileNames ] %s: %s in 8 bits, short name %s\n", c.word.c_str(),
                    ExactIn8Bit(c.name) ? "exact" : "not exact", shortName.empty() ? "none" : "given");
        if (reachable)
            expected.push_back(c.word);
    }
    std::sort(expected.begin(), expected.end());

    TestHost host;
    ASSERT_EQ(host.Load(), "");
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    std::vector<std::string> offered;
    for (const HostCall& call : host.CallsOf(HostCallKind::RegisterCommand))
        offered.push_back(call.text);
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, expected) << Describe(host.Calls());
    host.Unload();
    EXPECT_TRUE(host.Held().empty());
}

const char* NamingText(TriggerEntryNaming naming)
{
    switch (naming) {
    case TriggerEntryNaming::OwnName:
        return "its own name";
    case TriggerEntryNaming::ShortNameUnspelt:
        return "its short name (own name not in the code page)";
    case TriggerEntryNaming::ShortNameTooLong:
        return "its short name (path by its own name too long)";
    case TriggerEntryNaming::OwnNameTooLong:
        return "its own name, although too long";
    case TriggerEntryNaming::Unreachable:
        return "no name";
    }
    return "?";
}

// How the listing names each entry, by its own name.
std::map<std::wstring, TriggerFolderEntry> ListedEntries()
{
    static std::map<std::wstring, TriggerFolderEntry> listed;
    listed.clear();
    ListTriggerFolder(
        TRIGGER_FOLDER_WIDE,
        [](const TriggerFolderEntry& entry, void*) {
            TriggerFolderEntry kept = entry;
            kept.name = kept.shortName = nullptr;
            kept.path = nullptr;
            listed[entry.name] = kept;
        },
        nullptr);
    return listed;
}

// Starts the plug-in with a test host and gives each word it offered the
// host with the reply its command sends; unloads it again.
std::map<std::string, std::string> RepliesAfterAPluginStart()
{
    TestHostConfig config;
    config.nicks = {{0, "Bot"}, {1, "user"}};
    TestHost host(config);
    std::string failure = host.Load();
    if (!failure.empty() || !host.Init()) {
        ADD_FAILURE() << "the plug-in did not start: " << failure;
        return {};
    }
    std::map<std::string, std::string> replies;
    for (const HostCall& call : host.CallsOf(HostCallKind::RegisterCommand)) {
        host.ClearCalls();
        host.Issue(call.result, 1, 0);
        std::vector<HostCall> sent = host.CallsOf(HostCallKind::SendTo);
        if (!replies.emplace(call.text, sent.size() == 1 ? sent[0].text : "(no reply)").second)
            replies[call.text] += " (registered twice)";
    }
    host.Unload();
    EXPECT_TRUE(host.Held().empty());
    return replies;
}

// Names that fit a file but not, by their long name, a path the 8-bit
// interface opens once the folder is put in front: saved as the editor
// saves them (the name plus ".trig" in the current directory, which is the
// trigger folder), then registered by the plug-in, by their short name.
// A 255-character name makes a 260-character file name, which the writer
// refuses, as the editor does.
TEST(TriggerFileNames, LongNamesSavedByTheWriterAreRegistered)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());

    struct Case {
        std::size_t length;
        WriteTriggerResult saved;
    } cases[] = {
        {236, WriteTriggerResult::Success},
        {237, WriteTriggerResult::Success},
        {250, WriteTriggerResult::Success},
        {255, WriteTriggerResult::CouldNotCreate},
    };
    std::map<std::string, std::string> expected;
    ASSERT_TRUE(SetCurrentDirectoryA("Plugins\\Lumbrels"));
    for (const Case& c : cases) {
        std::string name = std::to_string(c.length);
        name.resize(c.length, 'x');
        TriggerHeader header{};
        SetTriggerFieldText(header.name, name);
        SetTriggerFieldText(header.description, "about");
        std::string body = "text of " + std::to_string(c.length);
        EXPECT_EQ(WriteTriggerFile((name + ".trig").c_str(), header, body), c.saved) << c.length;
        if (c.saved == WriteTriggerResult::Success)
            expected[name] = "<Bot> " + body + "|";
    }
    ASSERT_TRUE(SetCurrentDirectoryA(scratch.Path().c_str()));

    for (const auto& [name, entry] : ListedEntries())
        std::printf("[ LongNames ] name of %zu characters: path %zu characters resolved, opened by %s\n",
                    name.size() - 5, entry.fullPathLength, NamingText(entry.naming));

    EXPECT_EQ(RepliesAfterAPluginStart(), expected);
}

// Wine makes a short name from a hash of the long name, and these two long
// names share one ("AAAA~YAR.TRI"), which opens only one of them. Each entry
// must be read as itself: a short name is taken only when it opens that
// very entry, else the entry is opened by its own name or not at all.
TEST(TriggerFileNames, AShortNameSharedByTwoEntriesOpensNeitherInPlaceOfTheOther)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    std::map<std::string, std::string> expected;
    for (auto [length, word] : {std::pair<std::size_t, std::string>{249, "longer"}, {225, "shorter"}}) {
        std::wstring path = L"Plugins\\Lumbrels\\" + std::wstring(length - 5, L'a') + L".trig";
        ASSERT_TRUE(WriteBytesToWideFile(path, RawTrigger(word, "about", "", "text of " + word))) << word;
        expected[word] = "<Bot> text of " + word + "|";
    }
    for (const auto& [name, entry] : ListedEntries())
        std::printf("[ SharedShortName ] name of %zu characters, opened by %s\n", name.size(),
                    NamingText(entry.naming));

    EXPECT_EQ(RepliesAfterAPluginStart(), expected);
}

}  // namespace
