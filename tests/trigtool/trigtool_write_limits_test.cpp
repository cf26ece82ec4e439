// trigtool write at its limits: a field of exactly the 255 bytes a field
// holds with its NUL and one byte more, a text file holding a NUL, and a
// text given twice over.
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

std::wstring Wide(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

struct WriteCase {
    const char* what;
    std::string name, description, title;
    std::wstring textOptions;  // the text's option(s) and value(s)
    DWORD exitCode;
    std::string err;     // a part of what it must say on standard error; "" for nothing
    std::string stored;  // the file it must write; "" for none at all
};

TEST(TrigtoolWriteLimits, FieldsUpToTheirSizeAreStoredAndTextsThatCannotBeAreRefused)
{
    const std::string full(255, 'f');
    const std::string over(256, 'o');
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(WriteBytesToFile("plain.txt", "from a file"));
    ASSERT_TRUE(WriteBytesToFile("zero.txt", std::string("before\0after", 12)));
    const WriteCase cases[] = {
        {"a name of 255 bytes", full, "d", "", L"--text t", 0, "", RawTrigger(full, "d", "", "t")},
        {"a description of 255 bytes", "n", full, "", L"--text t", 0, "", RawTrigger("n", full, "", "t")},
        {"a title of 255 bytes", "n", "d", full, L"--text t", 0, "", RawTrigger("n", "d", full, "t")},
        {"a name of 256 bytes", over, "d", "", L"--text t", 2, "--name is longer than the 255 bytes", ""},
        {"a description of 256 bytes", "n", over, "", L"--text t", 2, "--description is longer than the 255 bytes", ""},
        {"a title of 256 bytes", "n", "d", over, L"--text t", 2, "--title is longer than the 255 bytes", ""},
        {"a text file holding a NUL", "n", "d", "", L"--text-file zero.txt", 2, "NUL", ""},
        {"both --text and --text-file", "n", "d", "", L"--text t --text-file plain.txt", 3, "--text-file", ""},
        {"both --text-file and --text", "n", "d", "", L"--text-file plain.txt --text t", 3, "--text-file", ""},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring arguments = L"write out.trig --name " + QuotedArgument(Wide(c.name)) + L" --description " +
                                 QuotedArgument(Wide(c.description)) + L" " + c.textOptions;
        if (!c.title.empty())
            arguments += L" --title " + QuotedArgument(Wide(c.title));
        ProgramRun run = RunProgram(BesideThisProgram(L"trigtool.exe"), arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << Shown(run);
        if (c.err.empty())
            EXPECT_EQ(run.err, "") << Shown(run);
        else
            EXPECT_NE(run.err.find(c.err), std::string::npos) << Shown(run);
        std::string stored;
        bool written = ReadBytesFromFile("out.trig", stored);
        EXPECT_EQ(written, !c.stored.empty());
        EXPECT_EQ(stored, c.stored);
        DeleteFileA("out.trig");
    }
}

}  // namespace
