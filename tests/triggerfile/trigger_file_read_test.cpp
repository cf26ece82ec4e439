// The reader: rejection of short files, chunked body reading, bounded
// header fields, and files it may not open.
#include "trigger_file.h"

#include "heap_usage.h"
#include "reliability_run.h"
#include "scratch_directory.h"
#include "sparse_file.h"
#include "trigger_reading_model.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class TriggerFileRead : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    void SetUp() override { ASSERT_TRUE(scratch.Created()); }
};

std::string Head(std::string_view name, std::string_view description, std::string_view title)
{
    std::string head;
    for (std::string_view text : {name, description, title}) {
        std::string field(text);
        field.resize(TRIGGER_FIELD_SIZE, '\0');
        head += field;
    }
    return head;
}

// A body whose bytes differ from one position to the next, without NULs.
std::string PatternBody(std::size_t size)
{
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>(1 + (i * 7 + i / 251) % 255);
    return body;
}

TEST_F(TriggerFileRead, FilesShorterThanTheHeadFail)
{
    for (std::size_t size : {0u, 1u, 500u, 767u}) {
        ASSERT_TRUE(WriteBytesToFile("short.trig", Head("a", "b", "c").substr(0, size)));
        TriggerFile file;
        EXPECT_FALSE(ReadTriggerFile("short.trig", file)) << "size " << size;
    }
}

TEST_F(TriggerFileRead, BodiesOfEverySizeAreReadWhole)
{
    for (std::size_t bodySize : {0u, 1u, 4094u, 4095u, 4096u, 8190u, 8191u, 3u * 4095u + 17u, 300000u}) {
        std::string body = PatternBody(bodySize);
        ASSERT_TRUE(WriteBytesToFile("sized.trig", Head("sized", "about it", "Menu") + body));
        TriggerFile file;
        ASSERT_TRUE(ReadTriggerFile("sized.trig", file)) << "body size " << bodySize;
        EXPECT_EQ(TriggerFieldText(file.header.name), "sized");
        EXPECT_EQ(TriggerFieldText(file.header.description), "about it");
        EXPECT_EQ(TriggerFieldText(file.header.userCommandTitle), "Menu");
        EXPECT_EQ(file.body.size(), bodySize);
        EXPECT_TRUE(file.body == body) << "body size " << bodySize;
    }
}

TEST_F(TriggerFileRead, NulInsideTheBodyDropsOnlyTheRestOfItsChunk)
{
    struct Case {
        std::size_t size;
        std::vector<std::size_t> nulAt;
    } cases[] = {
        {10000, {100}},          // first chunk cut, second and third whole
        {10000, {4095}},         // NUL opens the second chunk: it adds nothing
        {10000, {0, 8190}},      // first and third chunks empty
        {4095, {4094}},          // last byte of a full single chunk
        {9000, {10, 20, 5000}},  // several in one chunk: the first counts
    };
    for (const Case& c : cases) {
        std::string stored = PatternBody(c.size);
        for (std::size_t at : c.nulAt)
            stored[at] = '\0';
        ASSERT_TRUE(WriteBytesToFile("cut.trig", Head("n", "d", "") + stored));
        TriggerFile file;
        ASSERT_TRUE(ReadTriggerFile("cut.trig", file));
        std::string expected = ExpectedBody(stored);
        EXPECT_EQ(file.body.size(), expected.size()) << "size " << c.size << ", first NUL at " << c.nulAt[0];
        EXPECT_TRUE(file.body == expected) << "size " << c.size << ", first NUL at " << c.nulAt[0];
    }
}

// A file far larger than its text: zeros but for a few pieces, stored
// sparse. The text is read exactly by the chunk rule, and what the body
// holds afterwards is what the text needs, whatever the file's size.
TEST_F(TriggerFileRead, HugeFileOfLittleTextHoldsOnlyItsText)
{
    constexpr unsigned long long MB = 1 << 20;
    constexpr unsigned long long CHUNK = 4095;
    const std::string head = Head("huge", "mostly zeros", "Huge");
    const std::string longText = PatternBody(6 * MB);  // more than is taken up front
    struct Case {
        unsigned long long size;
        std::string_view text;  // at the start of the body
        bool longRunOnly;
    } cases[] = {
        {400 * MB, "hello", false},
        {1024 * MB, "hello", false},
        {400 * MB, longText, false},
        {5120 * MB, "hello", true},  // past 32 bits; about a second per gigabyte under Wine
    };
    for (const Case& c : cases) {
        if (c.longRunOnly && !LongRun())
            continue;
        const unsigned long long middleChunk = TRIGGER_HEADER_SIZE + (c.size / CHUNK / 2) * CHUNK;
        const unsigned long long tail = c.size - 3;
        ASSERT_NE((tail - TRIGGER_HEADER_SIZE) % CHUNK, 0u) << "the tail must lie inside a chunk of zeros";
        ASSERT_TRUE(WriteSparseFile("huge.trig", c.size,
                                    {{0, head},
                                     {TRIGGER_HEADER_SIZE, c.text},
                                     {middleChunk - 1, "!"},   // ends a chunk of zeros: dropped
                                     {middleChunk, " world"},  // opens a chunk: kept
                                     {tail, "end"}}));         // behind the zeros of its chunk: dropped
        const std::string expected = std::string(c.text) + " world";
        const std::string situation =
            std::to_string(c.size / MB) + " MB, " + std::to_string(expected.size()) + "-byte text";

        TriggerFile file;
        const HeapFigures before = MeasureHeaps();
        DWORD startTicks = GetTickCount();
        ASSERT_TRUE(ReadTriggerFile("huge.trig", file)) << situation;
        DWORD elapsed = GetTickCount() - startTicks;
        const HeapFigures after = MeasureHeaps();
        long long held = static_cast<long long>(after.bytes) - static_cast<long long>(before.bytes);
        std::printf("[ HugeFile ] %s: %lld bytes of heap held after the read (%lu ms)\n", situation.c_str(), held,
                    static_cast<unsigned long>(elapsed));

        EXPECT_EQ(TriggerFieldText(file.header.name), "huge");
        EXPECT_EQ(file.body.size(), expected.size()) << situation;
        EXPECT_TRUE(file.body == expected) << situation;
        EXPECT_LT(file.body.capacity() - file.body.size(), 4096u) << situation << ": room kept beyond the text";
        EXPECT_LT(held, static_cast<long long>(expected.size()) + 64 * 1024) << situation;
    }
}

TEST_F(TriggerFileRead, FieldWithoutNulIsReadBounded)
{
    std::string head = std::string(256, 'N') + std::string(256, 'D') + std::string(256, 'T');
    ASSERT_TRUE(WriteBytesToFile("full.trig", head + "body"));
    TriggerFile file;
    ASSERT_TRUE(ReadTriggerFile("full.trig", file));
    EXPECT_EQ(TriggerFieldText(file.header.name), std::string(255, 'N'));
    EXPECT_EQ(TriggerFieldText(file.header.description), std::string(255, 'D'));
    EXPECT_EQ(TriggerFieldText(file.header.userCommandTitle), std::string(255, 'T'));
    EXPECT_EQ(file.body, "body");
}

TEST_F(TriggerFileRead, HeadIsKeptByteForByte)
{
    std::string head = Head("cmd", "desc", "");
    head[100] = 'x';  // a byte after the name's NUL: not text, but part of the head
    ASSERT_TRUE(WriteBytesToFile("raw.trig", head));
    TriggerFile file;
    ASSERT_TRUE(ReadTriggerFile("raw.trig", file));
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(&file.header), sizeof file.header), head);
    EXPECT_EQ(TriggerFieldText(file.header.name), "cmd");
    EXPECT_EQ(TriggerFieldText(file.header.userCommandTitle), "");
    EXPECT_EQ(file.body, "");
}

TEST_F(TriggerFileRead, WhatCannotBeOpenedFails)
{
    ASSERT_TRUE(MakeDirectory("folder.trig"));
    ASSERT_TRUE(WriteBytesToFile("held.trig", Head("held", "d", "") + "text"));
    UniqueHandle holder(CreateFileA("held.trig", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.Valid());

    for (const char* path : {"absent.trig", "folder.trig", "held.trig"}) {
        TriggerFile file;
        EXPECT_FALSE(ReadTriggerFile(path, file)) << path;
    }
    EXPECT_FALSE(FileExists("absent.trig")) << "reading never creates a file";
}

TEST_F(TriggerFileRead, WhatTheWriterStoresReadsBack)
{
    TriggerHeader header;
    SetTriggerFieldText(header.name, std::string(300, 'n'));  // cut to the field
    SetTriggerFieldText(header.description, "Line for !help");
    SetTriggerFieldText(header.userCommandTitle, "Menu\\Entry");
    std::string body = PatternBody(12345);
    ASSERT_EQ(WriteTriggerFile("round.trig", header, body), WriteTriggerResult::Success);

    TriggerFile file;
    ASSERT_TRUE(ReadTriggerFile("round.trig", file));
    EXPECT_EQ(TriggerFieldText(file.header.name), std::string(255, 'n'));
    EXPECT_EQ(TriggerFieldText(file.header.description), "Line for !help");
    EXPECT_EQ(TriggerFieldText(file.header.userCommandTitle), "Menu\\Entry");
    EXPECT_TRUE(file.body == body);
}

}  // namespace
