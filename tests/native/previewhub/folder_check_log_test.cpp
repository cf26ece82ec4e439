// What the hub logs of its trigger folder once the plug-in has started,
// over folders in memory: each file it did not register and why, then
// check's warnings and notes; nothing for a folder whose triggers all answer.
#include "folder_check_log.h"
#include "memory_file.h"
#include "trigger_file_bytes.h"
#include "triggerfolder_platform_stand_in.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string IN = ".\\Plugins\\Lumbrels\\";
constexpr const wchar_t* FOLDER = L".\\Plugins\\Lumbrels\\";

void __stdcall Answer(int32_t, int32_t, int32_t, int32_t, uint8_t)
{
}

void KeepLine(void* context, std::string_view line)
{
    static_cast<std::vector<std::string>*>(context)->emplace_back(line);
}

class NativeFolderCheckLog : public ::testing::Test {
protected:
    std::vector<std::string> lines;
    HubLogSink log{KeepLine, &lines};
    Registrations registrations;

    void SetUp() override
    {
        ClearMemoryListings();
        MemoryListings()[L".\\"].entries = {{L"Plugins", L"", 0x10}};
    }
    void TearDown() override { ClearMemoryListings(); }

    void Trigger(const std::wstring& name, std::string_view word)
    {
        MemoryListings()[FOLDER].entries.emplace_back(name);
        MemoryFolder()[IN + Latin1(name)] = TriggerFileBytes(word, "Shows it", "", "Be nice.");
    }
    void Register(std::string_view word) { ASSERT_GT(AddCommand(registrations, word, Answer), 0) << word; }
};

TEST_F(NativeFolderCheckLog, AFolderWhoseTriggersAllAnswerLogsNothing)
{
    Trigger(L"rules.trig", "rules");
    Trigger(L"help.trig", "help");
    const FolderNames before = ListTriggerFolderNames(log);
    EXPECT_EQ(before, (FolderNames{"rules.trig", "help.trig"}));
    Register("rules");
    Register("help");
    LogTriggerFolderCheck(log, registrations, before);
    EXPECT_EQ(lines, std::vector<std::string>{});
}

TEST_F(NativeFolderCheckLog, EachFileNotRegisteredIsLoggedWithItsReasonThenCheckTells)
{
    Trigger(L"rules.trig", "rules");
    Trigger(L"again.trig", "rules");      // the second file of a word: the hub took the first
    Trigger(L"blank.trig", "two words");  // a word the hub refuses
    MemoryListings()[FOLDER].entries.emplace_back(L"short.trig");
    MemoryFolder()[IN + "short.trig"] = std::string(100, '\x01');
    MemoryListings()[FOLDER].entries.emplace_back(L"rules.trig.txt");
    std::string notes;
    for (int line = 0; line < 40; ++line)
        notes += "Read the rules first.\r\n";
    MemoryListings()[FOLDER].entries.emplace_back(L"notes.trig");  // a text saved under a trigger's name
    MemoryFolder()[IN + "notes.trig"] = notes;
    const FolderNames before = ListTriggerFolderNames(log);
    Trigger(L"late.trig", "late");  // after the plug-in's start: it may not have seen it
    Register("rules");

    LogTriggerFolderCheck(log, registrations, before);
    const std::string duplicate = "!rules is also the command word of rules.trig, which comes first in the plug-in's "
                                  "order: hubs refuse the later ones";
    const std::string blank = "the command word !two words holds a blank or a control character: it can never be "
                              "typed as one command, and hubs refuse it";
    const std::string below = ": its warning below tells the command that mends it";
    // Each fix as typed in the hub's folder, where the preview hub runs, and
    // told once: the new word's file is not the name the rename above takes.
    const std::vector<std::string> expected = {
        "  not registered: again.trig: the hub refused its command word !rules; " + duplicate + below,
        "  not registered: blank.trig: the hub refused its command word !two words; " + blank + below,
        "  not registered: short.trig: it is 100 bytes, shorter than the 768-byte head of a trigger file: it is no "
        "trigger: run: del " +
            IN + "short.trig",
        "  not registered: notes.trig: it is a text file, not a trigger: its warning below tells how to mend it",
        "  not registered: late.trig: the file appeared after the plug-in was started, which may not have seen it",
        "trigtool check of .\\Plugins\\Lumbrels\\ tells:",
        "  warning: rules.trig.txt: not read: its name ends in \".txt\", not \".trig\" (Explorer hides known "
        "endings, so it may show as rules.trig): rules.trig is another file here: run: ren " +
            IN + "rules.trig.txt rules-2.trig",
        "  warning: again.trig: " + duplicate + ": run: trigtool write " + IN + "rules-3.trig --from " + IN +
            "again.trig --name rules-3 && del " + IN + "again.trig",
        "  warning: blank.trig: " + blank + ": run: trigtool write " + IN + "two-words.trig --from " + IN +
            "blank.trig --name two-words && del " + IN + "blank.trig",
        "  warning: notes.trig: this is a text file, not a trigger: run: ren " + IN +
            "notes.trig notes.txt && trigtool "
            "write " +
            IN + "notes.trig --name notes --description \"Read the rules first.\" --text-file " + IN + "notes.txt",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
