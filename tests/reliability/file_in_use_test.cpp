// Trigger files held open by another process while the plug-in loads: each
// is skipped without a word and the others load; once the other process
// has let go, the next load takes them all.
#include "held_file.h"

#include "scratch_directory.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string FOLDER = "Plugins\\Lumbrels\\";

std::vector<std::string> RegisteredWords(const TestHost& host)
{
    std::vector<std::string> words;
    for (const HostCall& call : host.CallsOf(HostCallKind::RegisterCommand))
        if (call.result != NO_REGISTRATION)
            words.push_back(call.text);
    std::sort(words.begin(), words.end());
    return words;
}

TEST(FilesInUse, FilesHeldByAnotherProcessAreSkippedAndTheOthersLoad)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    for (const char* word : {"free1", "free2", "free3", "exclusive", "writer"})
        ASSERT_TRUE(WriteTrigger(FOLDER + word + ".trig", word, "about", "Menu", "text")) << word;

    {
        // One holds its file for reading without sharing; the other writes
        // to its file and lets others read and write (an editor, say):
        // the plug-in opens trigger files without sharing, so both fail.
        FileHeldElsewhere exclusive, writer;
        ASSERT_EQ(exclusive.Hold(scratch.Path() + "\\" + FOLDER + "exclusive.trig", HolderSharing::None), "");
        ASSERT_EQ(
            writer.Hold(scratch.Path() + "\\" + FOLDER + "writer.trig", HolderSharing::ReadWrite, HolderAccess::Write),
            "");

        TestHost host;
        ASSERT_EQ(host.Load(), "");
        ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
        EXPECT_EQ(RegisteredWords(host), (std::vector<std::string>{"free1", "free2", "free3"}));
        EXPECT_EQ(host.Calls().size(), 9u) << Describe(host.Calls());
        host.Unload();
        EXPECT_TRUE(host.Held().empty());

        EXPECT_TRUE(exclusive.Release());
        EXPECT_TRUE(writer.Release());
    }

    TestHost host;
    ASSERT_EQ(host.Load(), "");
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    EXPECT_EQ(RegisteredWords(host), (std::vector<std::string>{"exclusive", "free1", "free2", "free3", "writer"}));
    host.Unload();
    EXPECT_TRUE(host.Held().empty());
}

}  // namespace
