// trigtool check's texts where one byte decides: a field full to its NUL
// against one without it, names and words shown with their backslashes
// doubled and DEL escaped, a text of one byte against one of more.
#include "program_run.h"
#include "scratch_directory.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Shown(const ProgramRun& run)
{
    return "exit " + std::to_string(run.exitCode) + "\n--- out:\n" + run.out + "--- err:\n" + run.err;
}

struct TextCase {
    const char* what;
    std::string file;  // in the trigger folder
    std::string bytes;
    DWORD exitCode;
    std::string out;    // a part of what check prints
    std::string never;  // what it must not print ("" for no such check)
};

TEST(TrigtoolCheckTexts, OneByteDecidesWhatCheckSays)
{
    const std::string full(255, 'w');  // ends with its NUL at the field's last byte
    const std::string over(256, 'w');  // fills the field: no NUL
    const TextCase cases[] = {
        {"a 255-byte command word ended by its NUL", "full.trig", RawTrigger(full, "about", "", "text"), 0,
         "full.trig: loads as !" + full + "\n", "256 bytes"},
        {"a 256-byte command word without a NUL", "over.trig", RawTrigger(over, "about", "", "text"), 1,
         "the command word fills its 256 bytes without an ending NUL", ""},
        {"a 256-byte description without a NUL", "desc.trig", RawTrigger("desc", over, "", "text"), 1,
         "the description fills its 256 bytes without an ending NUL", ""},
        {"a backslash in the command word, doubled", "slash.trig", RawTrigger("a\\b", "c\\d", "", "text"), 0,
         "slash.trig: loads as !a\\\\b\n    help line text: c\\\\d\n", ""},
        {"DEL in a file name, escaped", "del\x7f.trig", RawTrigger("del", "about", "", "text"), 0,
         "del\\x7f.trig: loads as !del\n", "del\x7f"},
        {"a text of one byte", "one.trig", RawTrigger("one", "about", "", "x"), 0, "    text: 1 byte\n", "1 bytes"},
        {"a text of two bytes", "two.trig", RawTrigger("two", "about", "", "xy"), 0, "    text: 2 bytes\n", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDirectory scratch;
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeTriggerFolder());
        ASSERT_TRUE(WriteBytesToFile("Plugins\\Lumbrels\\" + c.file, c.bytes));
        ProgramRun run = RunProgram(BesideThisProgram(L"trigtool.exe"), L"check");
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
        EXPECT_NE(run.out.find(c.out), std::string::npos) << Shown(run);
        if (!c.never.empty()) {
            EXPECT_EQ(run.out.find(c.never), std::string::npos) << Shown(run);
        }
    }
}

}  // namespace
