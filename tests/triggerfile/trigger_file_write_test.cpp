// The writer: exact bytes on disk, replacing a trigger (flushed first, its
// hidden and system attributes kept), and every failure leaving the old file
// as it was.
#include "trigger_file.h"
#include "trigger_file_platform.h"
#include "trigger_file_writer.h"

#include "scratch_directory.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Texts set here are later compared with FieldBytes of the same text, so both must leave the
// unused bytes of a field as zeros.
TriggerHeader MakeHeader(std::string_view name, std::string_view description, std::string_view title)
{
    TriggerHeader header;
    SetTriggerFieldText(header.name, name);
    SetTriggerFieldText(header.description, description);
    SetTriggerFieldText(header.userCommandTitle, title);
    return header;
}

// What a 256-byte field holds on disk: the text, then zeros to the end.
std::string FieldBytes(std::string_view text)
{
    // "rules" gives 5 letters and 251 zeros. A text longer than the field would be cut by the
    // resize and end without a zero.
    std::string bytes(text);
    bytes.resize(TRIGGER_FIELD_SIZE, '\0');
    return bytes;
}

// The tests name files by bare relative paths and list ".", so they rely on the scratch directory
// being the current one. GoogleTest builds a new fixture for each test, so none sees another's
// files.
class TriggerFileWrite : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    // A fatal failure in SetUp makes GoogleTest skip the test's body, so nothing is written when
    // there is no scratch directory.
    void SetUp() override { ASSERT_TRUE(scratch.Created()); }
};

TEST_F(TriggerFileWrite, StoresHeadFieldsAtTheirOffsetsAndTheBodyAsGiven)
{
    // The body holds what a text-mode write or an escaping step would change: CR LF, "|", "$" and
    // bytes above 0x7F.
    const std::string body = "Be nice.\r\nNo spam | no $ either\r\n\xE9t\xE9";
    ASSERT_EQ(WriteTriggerFile("rules.trig", MakeHeader("rules", "Shows the rules", "Hub rules"), body),
              WriteTriggerResult::Success);

    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("rules.trig", bytes));
    // The head is three fields of 256 bytes, 768 in all. This must be an ASSERT, because substr
    // throws when its start lies beyond the end of a shorter file.
    ASSERT_EQ(bytes.size(), 768u + body.size());
    EXPECT_EQ(bytes.substr(0, 256), FieldBytes("rules"));
    EXPECT_EQ(bytes.substr(256, 256), FieldBytes("Shows the rules"));
    EXPECT_EQ(bytes.substr(512, 256), FieldBytes("Hub rules"));
    EXPECT_EQ(bytes.substr(768), body) << "body stored byte for byte, CR LF kept, nothing appended";
}

TEST_F(TriggerFileWrite, EmptyTitleLeavesItsBytesZero)
{
    ASSERT_EQ(WriteTriggerFile("plain.trig", MakeHeader("plain", "No menu", ""), "x"), WriteTriggerResult::Success);
    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("plain.trig", bytes));
    ASSERT_EQ(bytes.size(), 769u);
    EXPECT_EQ(bytes.substr(512, 256), std::string(256, '\0'));
}

TEST_F(TriggerFileWrite, BodyEndsAtItsFirstNul)
{
    using namespace std::string_literals;
    // The s suffix keeps all 12 bytes of the literal. Without it the text would already stop at
    // the NUL on its way in, and the test would pass even if the writer cut nothing.
    ASSERT_EQ(WriteTriggerFile("cut.trig", MakeHeader("n", "d", ""), "before\0after"s), WriteTriggerResult::Success);
    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("cut.trig", bytes));
    EXPECT_EQ(bytes.substr(768), "before");
}

TEST_F(TriggerFileWrite, SavingAgainReplacesTheWholeFile)
{
    // The first file has 10768 bytes and the second 770, so writing over the old bytes without
    // shortening the file would leave 9998 stale ones.
    ASSERT_EQ(WriteTriggerFile("again.trig", MakeHeader("again", "first description", "First title"),
                               std::string(10000, 'a')),
              WriteTriggerResult::Success);
    ASSERT_EQ(WriteTriggerFile("again.trig", MakeHeader("again", "second", ""), "bb"), WriteTriggerResult::Success);

    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("again.trig", bytes));
    ASSERT_EQ(bytes.size(), 770u);
    EXPECT_EQ(bytes.substr(256, 256), FieldBytes("second")) << "no trace of the longer first description";
    EXPECT_EQ(bytes.substr(512, 256), std::string(256, '\0'));
    EXPECT_EQ(bytes.substr(768), "bb");
    EXPECT_EQ(ListDirectory("."), "again.trig") << "no temporary file left";
}

TEST_F(TriggerFileWrite, PathsThatCannotBeCreatedReportCouldNotCreate)
{
    ASSERT_TRUE(MakeDirectory("folder.trig"));
    // A missing parent is tried with each kind of slash, and once the name itself belongs to a
    // folder.
    const char* paths[] = {"missing\\rules.trig", "folder.trig", "missing/deeper/rules.trig"};
    for (const char* path : paths) {
        EXPECT_EQ(WriteTriggerFile(path, MakeHeader("rules", "d", ""), "text"), WriteTriggerResult::CouldNotCreate)
            << path;
    }
    EXPECT_EQ(ListDirectory("."), "folder.trig") << "nothing created beside it";
    // A temporary must not be left inside the folder that bears the trigger's name either.
    EXPECT_EQ(ListDirectory("folder.trig"), "");
}

TEST_F(TriggerFileWrite, DeviceNamesAreNotReportedAsSaved)
{
    // Windows opens a device for these names, so nothing would be stored.
    for (const char* path : {"NUL.trig", "nul.trig", "COM1.trig", "CON.trig"}) {
        // Success here would tell the operator that a trigger was saved when no file holds it, so
        // a refusal is the only right answer.
        EXPECT_EQ(WriteTriggerFile(path, MakeHeader("NUL", "d", ""), "text"), WriteTriggerResult::CouldNotCreate)
            << path;
    }
    EXPECT_EQ(ListDirectory("."), "") << "no temporary file left";
}

// The old trigger, and the folder, exactly as before a failed save.
class FailedSaveKeepsOldTrigger : public TriggerFileWrite {
protected:
    // A whole valid trigger of 776 bytes: the 768-byte head and the 8 letters of "old body". No
    // text in it equals one the failing saves pass, so a mix of old and new shows up.
    const std::string oldBytes = FieldBytes("old") + FieldBytes("old description") + FieldBytes("") + "old body";

    void SetUp() override
    {
        // The override replaces the base's SetUp, so it is called by hand, and first: keep.trig
        // must land in the scratch directory.
        TriggerFileWrite::SetUp();
        ASSERT_TRUE(WriteBytesToFile("keep.trig", oldBytes));
    }

    // Call this after letting go of any handle that denies sharing, or the read fails. The checks
    // are EXPECTs, so one failed save reports each thing it damaged.
    void ExpectOldTriggerIntact(const char* situation)
    {
        std::string bytes;
        // Windows will not delete a file marked read-only, so the mark is cleared for whatever
        // handles the file next. Attributes are therefore not part of what is compared here.
        SetFileAttributesA("keep.trig", FILE_ATTRIBUTE_NORMAL);
        EXPECT_TRUE(ReadBytesFromFile("keep.trig", bytes)) << situation;
        EXPECT_EQ(bytes, oldBytes) << situation;
        EXPECT_EQ(ListDirectory("."), "keep.trig") << situation << ": no temporary file left";
    }
};

TEST_F(FailedSaveKeepsOldTrigger, WhenTheTargetIsHeldOpenWithoutSharing)
{
    // A share mode of 0 makes Windows refuse other opens of the file for reading, writing or
    // deleting while this handle lives.
    UniqueHandle holder(CreateFileA("keep.trig", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.Valid());
    EXPECT_EQ(WriteTriggerFile("keep.trig", MakeHeader("new", "new", "new"), "new body"),
              WriteTriggerResult::CouldNotCreate);
    // The handle would block the check's own read of keep.trig, so it is closed first.
    holder.Reset();
    ExpectOldTriggerIntact("held open");
}

TEST_F(FailedSaveKeepsOldTrigger, WhenTheTargetIsReadOnly)
{
    ASSERT_TRUE(SetFileAttributesA("keep.trig", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(WriteTriggerFile("keep.trig", MakeHeader("new", "new", "new"), "new body"),
              WriteTriggerResult::CouldNotCreate);
    ExpectOldTriggerIntact("read-only");
}

// A writer that accepts a fixed number of calls and then fails part-way,
// the way a full disk does: some bytes written, the call reporting failure.
int g_writesBeforeFailure = 0;
bool WriteThenFail(void* context, void* file, const void* data, uint32_t size)
{
    // The count drops on each call, the failing one included: starting from 1, the first call
    // passes and leaves 0, the second fails and leaves -1. A test must set it again before each
    // save.
    if (g_writesBeforeFailure-- > 0)
        return PLATFORM_TRIGGER_WRITE_CALLS.write(context, file, data, size);
    // Half the bytes really reach the file, 384 of a 768-byte head, so the caller has a partly
    // filled file to clean up. The result is ignored because failure is reported either way.
    PLATFORM_TRIGGER_WRITE_CALLS.write(context, file, data, size / 2);
    return false;
}

// The platform's calls, with the write or the flush replaced.
TriggerWriteCalls WithWrite(bool (*write)(void*, void*, const void*, uint32_t))
{
    // Changing a copy leaves the platform's table as it is for other tests. The replacements are
    // plain function pointers that cannot capture anything, which is why their state sits in
    // globals.
    TriggerWriteCalls calls = PLATFORM_TRIGGER_WRITE_CALLS;
    calls.write = write;
    return calls;
}

TriggerWriteCalls WithFlush(bool (*flush)(void*, void*))
{
    TriggerWriteCalls calls = PLATFORM_TRIGGER_WRITE_CALLS;
    calls.flush = flush;
    return calls;
}

TEST_F(FailedSaveKeepsOldTrigger, WhenWritingFailsPartWay)
{
    // 0 fails the first write, the head; 1 lets the head through and fails the body. The second
    // round can reuse keep.trig because the first has just checked that it is unchanged.
    for (int failAt : {0, 1}) {
        g_writesBeforeFailure = failAt;
        const char* situation = failAt == 0 ? "head write fails" : "body write fails";
        EXPECT_EQ(WriteTriggerFileWith(WithWrite(WriteThenFail), "keep.trig", MakeHeader("new", "new", "new"),
                                       std::string(5000, 'n')),
                  WriteTriggerResult::WriteFailed)
            << situation;
        ExpectOldTriggerIntact(situation);
    }
}

// By the time this is called the writes have succeeded, so the test shows that a complete but
// unflushed file must not replace the old one.
bool FailToFlush(void*, void*)
{
    return false;
}

TEST_F(FailedSaveKeepsOldTrigger, WhenFlushingFails)
{
    EXPECT_EQ(WriteTriggerFileWith(WithFlush(FailToFlush), "keep.trig", MakeHeader("new", "new", "new"), "new body"),
              WriteTriggerResult::WriteFailed);
    ExpectOldTriggerIntact("flush fails");
}

// What the flush step saw: the size of the file it was asked to flush, and
// the trigger's bytes at that moment.
struct FlushSighting {
    // Stays -1 if the flush never ran, and returns to -1 if the size cannot be read; neither can
    // match the size the test expects.
    long long fileSize = -1;
    std::string target;
};
FlushSighting g_flushSeen;

bool FlushAndLook(void* context, void* file)
{
    LARGE_INTEGER size;
    // The size comes from the handle being flushed, so it is that of the new file and not of the
    // trigger under its final name.
    g_flushSeen.fileSize = GetFileSizeEx(file, &size) ? size.QuadPart : -1;
    // The name is fixed, so this flush suits only a test that saves again.trig. A failed read is
    // not reported here; the test's comparison with the old bytes has to catch it.
    ReadBytesFromFile("again.trig", g_flushSeen.target);
    // The real flush still runs, so the save can go on to its end and be checked there.
    return PLATFORM_TRIGGER_WRITE_CALLS.flush(context, file);
}

TEST_F(TriggerFileWrite, EveryNewByteIsFlushedBeforeTheTriggerIsReplaced)
{
    const std::string oldBytes = FieldBytes("again") + FieldBytes("old") + FieldBytes("") + "old body";
    ASSERT_TRUE(WriteBytesToFile("again.trig", oldBytes));
    const std::string body(20000, 'n');
    ASSERT_EQ(WriteTriggerFileWith(WithFlush(FlushAndLook), "again.trig", MakeHeader("again", "new", ""), body),
              WriteTriggerResult::Success);

    // 768 + 20000 = 20768; a smaller size would mean that some bytes were written after the flush
    // or not at all.
    EXPECT_EQ(g_flushSeen.fileSize, static_cast<long long>(768 + body.size())) << "flushed with every byte written";
    EXPECT_EQ(g_flushSeen.target, oldBytes) << "the old trigger still in place while flushing";
    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("again.trig", bytes));
    EXPECT_EQ(bytes, FieldBytes("again") + FieldBytes("new") + FieldBytes("") + body);
    EXPECT_EQ(ListDirectory("."), "again.trig") << "no temporary file left";
}

// How the operator keeps a trigger (hidden, system) survives a save of it;
// a plain trigger stays plain, and a new one is plain.
TEST_F(TriggerFileWrite, SavingKeepsTheTriggersHiddenAndSystemAttributes)
{
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (DWORD before : {DWORD{FILE_ATTRIBUTE_NORMAL}, DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                         DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}}) {
        ASSERT_TRUE(WriteBytesToFile("kept.trig", FieldBytes("kept") + FieldBytes("old") + FieldBytes("") + "old"));
        ASSERT_TRUE(SetFileAttributesA("kept.trig", before));
        // Checks the starting point, so that a file system which drops these marks is not mistaken
        // for a writer that loses them. The mask leaves out other attributes the system may set by
        // itself; for a normal file both sides are 0.
        ASSERT_EQ(GetFileAttributesA("kept.trig") & kept, before & kept) << "the file system keeps " << before;

        const std::string body(5000, 'k');
        ASSERT_EQ(WriteTriggerFile("kept.trig", MakeHeader("kept", "new", "Menu"), body), WriteTriggerResult::Success)
            << "attributes " << before;
        EXPECT_EQ(GetFileAttributesA("kept.trig") & kept, before & kept) << "attributes " << before;
        std::string bytes;
        ASSERT_TRUE(ReadBytesFromFile("kept.trig", bytes));
        EXPECT_EQ(bytes, FieldBytes("kept") + FieldBytes("new") + FieldBytes("Menu") + body) << "attributes " << before;
        EXPECT_EQ(ListDirectory("."), "kept.trig") << "no temporary file left";
        // Each round ends with the file gone, so the next starts from a newly made one and no mark
        // carries over.
        ASSERT_TRUE(SetFileAttributesA("kept.trig", FILE_ATTRIBUTE_NORMAL));
        ASSERT_TRUE(DeleteFileA("kept.trig"));
    }
    ASSERT_EQ(WriteTriggerFile("fresh.trig", MakeHeader("fresh", "d", ""), "x"), WriteTriggerResult::Success);
    // For a missing file GetFileAttributesA returns a value with every bit set, so this also fails
    // if the save stored nothing.
    EXPECT_EQ(GetFileAttributesA("fresh.trig") & kept, 0u);
}

TEST_F(TriggerFileWrite, WriteFailureOnANewNameLeavesNoFile)
{
    // The head passes and the body fails after 2 of its 4 bytes. With no old trigger to keep,
    // neither the new name nor a temporary may remain.
    g_writesBeforeFailure = 1;
    EXPECT_EQ(WriteTriggerFileWith(WithWrite(WriteThenFail), "fresh.trig", MakeHeader("fresh", "d", ""), "body"),
              WriteTriggerResult::WriteFailed);
    EXPECT_EQ(ListDirectory("."), "");
}

}  // namespace
