// The writer: exact bytes on disk, replacing a trigger, and every failure
// leaving the old file as it was.
#include "trigger_file.h"
#include "trigger_file_writer.h"

#include "scratch_directory.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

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
    std::string bytes(text);
    bytes.resize(TRIGGER_FIELD_SIZE, '\0');
    return bytes;
}

class TriggerFileWrite : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    void SetUp() override { ASSERT_TRUE(scratch.Created()); }
};

TEST_F(TriggerFileWrite, StoresHeadFieldsAtTheirOffsetsAndTheBodyAsGiven)
{
    const std::string body = "Be nice.\r\nNo spam | no $ either\r\n\xE9t\xE9";
    ASSERT_EQ(WriteTriggerFile("rules.trig", MakeHeader("rules", "Shows the rules", "Hub rules"), body),
              WriteTriggerResult::Success);

    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("rules.trig", bytes));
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
    ASSERT_EQ(WriteTriggerFile("cut.trig", MakeHeader("n", "d", ""), "before\0after"s), WriteTriggerResult::Success);
    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("cut.trig", bytes));
    EXPECT_EQ(bytes.substr(768), "before");
}

TEST_F(TriggerFileWrite, SavingAgainReplacesTheWholeFile)
{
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
    const char* paths[] = {"missing\\rules.trig", "folder.trig", "missing/deeper/rules.trig"};
    for (const char* path : paths) {
        EXPECT_EQ(WriteTriggerFile(path, MakeHeader("rules", "d", ""), "text"), WriteTriggerResult::CouldNotCreate)
            << path;
    }
    EXPECT_EQ(ListDirectory("."), "folder.trig") << "nothing created beside it";
    EXPECT_EQ(ListDirectory("folder.trig"), "");
}

TEST_F(TriggerFileWrite, DeviceNamesAreNotReportedAsSaved)
{
    // Windows opens a device for these names, so nothing would be stored.
    for (const char* path : {"NUL.trig", "nul.trig", "COM1.trig", "CON.trig"}) {
        EXPECT_EQ(WriteTriggerFile(path, MakeHeader("NUL", "d", ""), "text"), WriteTriggerResult::CouldNotCreate)
            << path;
    }
    EXPECT_EQ(ListDirectory("."), "") << "no temporary file left";
}

// The old trigger, and the folder, exactly as before a failed save.
class FailedSaveKeepsOldTrigger : public TriggerFileWrite {
protected:
    const std::string oldBytes = FieldBytes("old") + FieldBytes("old description") + FieldBytes("") + "old body";

    void SetUp() override
    {
        TriggerFileWrite::SetUp();
        ASSERT_TRUE(WriteBytesToFile("keep.trig", oldBytes));
    }

    void ExpectOldTriggerIntact(const char* situation)
    {
        std::string bytes;
        SetFileAttributesA("keep.trig", FILE_ATTRIBUTE_NORMAL);
        EXPECT_TRUE(ReadBytesFromFile("keep.trig", bytes)) << situation;
        EXPECT_EQ(bytes, oldBytes) << situation;
        EXPECT_EQ(ListDirectory("."), "keep.trig") << situation << ": no temporary file left";
    }
};

TEST_F(FailedSaveKeepsOldTrigger, WhenTheTargetIsHeldOpenWithoutSharing)
{
    UniqueHandle holder(CreateFileA("keep.trig", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.Valid());
    EXPECT_EQ(WriteTriggerFile("keep.trig", MakeHeader("new", "new", "new"), "new body"),
              WriteTriggerResult::CouldNotCreate);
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
bool WriteThenFail(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    if (g_writesBeforeFailure-- > 0)
        return WriteFile(file, data, size, &written, nullptr) && written == size;
    WriteFile(file, data, size / 2, &written, nullptr);
    return false;
}

TEST_F(FailedSaveKeepsOldTrigger, WhenWritingFailsPartWay)
{
    for (int failAt : {0, 1}) {
        g_writesBeforeFailure = failAt;
        const char* situation = failAt == 0 ? "head write fails" : "body write fails";
        EXPECT_EQ(WriteTriggerFileUsing(WriteThenFail, "keep.trig", MakeHeader("new", "new", "new"),
                                        std::string(5000, 'n')),
                  WriteTriggerResult::WriteFailed)
            << situation;
        ExpectOldTriggerIntact(situation);
    }
}

TEST_F(TriggerFileWrite, WriteFailureOnANewNameLeavesNoFile)
{
    g_writesBeforeFailure = 1;
    EXPECT_EQ(WriteTriggerFileUsing(WriteThenFail, "fresh.trig", MakeHeader("fresh", "d", ""), "body"),
              WriteTriggerResult::WriteFailed);
    EXPECT_EQ(ListDirectory("."), "");
}

}  // namespace
