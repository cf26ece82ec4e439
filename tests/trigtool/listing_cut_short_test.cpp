// trigtool's check and output in this process. A listing that an error
// cuts short (the next-entry step failing, as a network folder that goes
// away can make it) is no whole listing: check shows what it met, says
// where it stopped and why, and exits 2. A write that fails is told.
#include "scratch_directory.h"
#include "test_host.h"
#include "tool_output.h"
#include "trigger_folder_listing.h"
#include "trigtool.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD CUT_SHORT_ERROR = ERROR_NETNAME_DELETED;

// The first step works, every later one fails.
int stepsTaken = 0;
BOOL WINAPI FailingAfterOneStep(HANDLE listing, WIN32_FIND_DATAW* found)
{
    if (stepsTaken++ == 0)
        return FindNextFileW(listing, found);
    SetLastError(CUT_SHORT_ERROR);
    return FALSE;
}

// Standard output or error written into a file while it is in place.
class CapturedStream {
public:
    CapturedStream(FILE* stream, int descriptor, const char* file)
        : stream_(stream), descriptor_(descriptor), file_(file)
    {
        std::fflush(stream_);
        saved_ = _dup(descriptor_);
        int into = _open(file_, _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
        _dup2(into, descriptor_);
        _close(into);
    }
    ~CapturedStream() { Text(); }
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    // Puts the stream back and gives what was written.
    std::string Text()
    {
        if (saved_ >= 0) {
            std::fflush(stream_);
            _dup2(saved_, descriptor_);
            _close(saved_);
            saved_ = -1;
            ReadBytesFromFile(file_, text_);
        }
        return text_;
    }

private:
    FILE* stream_;
    int descriptor_;
    const char* file_;
    int saved_ = -1;
    std::string text_;
};

TEST(ListingCutShort, CheckShowsWhatItMetSaysWhereItStoppedAndExitsTwo)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    for (const char* word : {"one", "two", "three"})
        ASSERT_TRUE(WriteBytesToFile(std::string("Plugins\\Lumbrels\\") + word + ".trig",
                                     RawTrigger(word, "about", "", "text")));
    stepsTaken = 0;
    triggerFindNext = FailingAfterOneStep;
    int exitCode;
    std::string out, err;
    {
        CapturedStream capturedOut(stdout, 1, "out.txt");
        CapturedStream capturedErr(stderr, 2, "err.txt");
        exitCode = RunCheck(0, nullptr);
        out = capturedOut.Text();
        err = capturedErr.Text();
    }
    triggerFindNext = FindNextFileW;

    EXPECT_EQ(exitCode, TOOL_REFUSED) << out << err;
    // Two entries met and shown: the first, and the one the working step gave.
    std::size_t shown = 0;
    for (std::size_t at = out.find(".trig: loads as !"); at != std::string::npos;
         at = out.find(".trig: loads as !", at + 1))
        ++shown;
    EXPECT_EQ(shown, 2u) << out;
    EXPECT_NE(err.find("trigtool: the listing of .\\Plugins\\Lumbrels\\ stopped early (error " +
                       std::to_string(CUT_SHORT_ERROR) + ")"),
              std::string::npos)
        << err;
}

// Output that a write fails for is told, also when the last flush finds
// nothing left to write (an unbuffered stream, or a failure that emptied
// the buffer): the failure is remembered where it happens.
TEST(ToolOutput, AWriteThatFailsIsToldEvenWhenTheFinalFlushSeesNothing)
{
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0)) << GetLastError();
    CloseHandle(readEnd);  // every write into the pipe now fails
    int pipe = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_BINARY);
    ASSERT_GE(pipe, 0);
    std::fflush(stdout);
    int saved = _dup(1);
    ASSERT_GE(saved, 0);
    _dup2(pipe, 1);
    _close(pipe);
    ASSERT_EQ(std::setvbuf(stdout, nullptr, _IONBF, 0), 0);

    Print("a line no one reads\n");
    bool complete = OutputComplete();

    std::clearerr(stdout);
    _dup2(saved, 1);
    _close(saved);
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    EXPECT_FALSE(complete);
}

}  // namespace
