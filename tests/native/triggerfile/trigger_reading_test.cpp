// The reader's steps over bytes in memory: where the head ends, how the
// body's chunks are cut at a NUL, and what a failed read does.
#include "memory_file.h"
#include "trigger_file_bytes.h"
#include "trigger_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A body of size bytes of letters, with a NUL at each of nulAt.
std::string Letters(std::size_t size, std::initializer_list<std::size_t> nulAt = {})
{
    std::string text;
    // The letters repeat every 26 bytes and 4095 is no multiple of 26, so the second chunk starts
    // with 'n' where the first starts with 'a'. A chunk lost or read twice therefore changes the
    // text.
    for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>('a' + i % 26);
    // The positions must lie below size, as they are written without a check.
    for (std::size_t at : nulAt)
        text[at] = '\0';
    return text;
}

TEST(NativeTriggerReading, HeadAndBodyAsTheFormatCutsThem)
{
    const std::string body4096 = Letters(4096);
    // The NUL at 10 keeps bytes 0 to 9 and drops the rest of the first chunk. Reading goes on at
    // 4095, so 10 + 905 = 915 bytes remain.
    const std::string nulInFirstChunk = Letters(5000, {10});
    // Index 4102 is place 7 of the second chunk. Bytes before it stay, those up to 8189 go and the
    // third chunk adds 810, which makes 4912.
    const std::string nulInSecondChunk = Letters(9000, {4095 + 7});
    struct Case {
        const char* what;
        std::string bytes;
        bool reads;
        std::string body;
    };
    // The head is 768 bytes: 767 fail, while 768 with no body is a whole trigger. A body of NULs
    // is no failure either, since its chunks are merely cut to nothing.
    const Case cases[] = {
        {"empty", "", false, ""},
        {"one byte", "x", false, ""},
        {"one byte short of the head", std::string(767, 'h'), false, ""},
        {"the head alone", TriggerFileBytes("rules", "Rules", "", ""), true, ""},
        {"one chunk exactly", TriggerFileBytes("a", "b", "", Letters(4095)), true, Letters(4095)},
        {"one byte into the second chunk", TriggerFileBytes("a", "b", "", body4096), true, body4096},
        {"a NUL drops the rest of its chunk only", TriggerFileBytes("a", "b", "", nulInFirstChunk), true,
         nulInFirstChunk.substr(0, 10) + nulInFirstChunk.substr(4095)},
        {"a NUL in the second chunk", TriggerFileBytes("a", "b", "", nulInSecondChunk), true,
         nulInSecondChunk.substr(0, 4095 + 7) + nulInSecondChunk.substr(2 * 4095)},
        {"a body of NULs", TriggerFileBytes("a", "b", "", std::string(10000, '\0')), true, ""},
    };
    for (const Case& c : cases) {
        MemoryFile memory{c.bytes};
        TriggerFile file;
        ASSERT_EQ(ReadTrigger(MemoryFileSource(memory), file), c.reads) << c.what;
        // After a refused read nothing is expected of the file's contents.
        if (!c.reads)
            continue;
        EXPECT_EQ(file.body, c.body) << c.what;
        // The two views also differ if the struct is not exactly TRIGGER_HEADER_SIZE long.
        EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(&file.header), sizeof file.header),
                  std::string_view(c.bytes).substr(0, TRIGGER_HEADER_SIZE))
            << c.what << ": the head is kept byte for byte";
    }
}

TEST(NativeTriggerReading, AFailedReadFailsTheHeadButOnlyEndsTheBody)
{
    // Three full chunks, so a read that fails in the body can fall before, between or after them.
    const std::string bytes = TriggerFileBytes("rules", "Rules", "Hub rules", Letters(3 * 4095));
    struct Case {
        int failingRead;
        bool reads;
        // A body read that fails keeps the chunks before it: when read 3 fails, 2 * 4095 = 8190
        // bytes stay. Read 4 comes after the last chunk, so its failure costs nothing.
        std::size_t bodySize;
    };
    // Read 0 is the head, then one read per chunk.
    const Case cases[] = {{0, false, 0}, {1, true, 0}, {2, true, 4095}, {3, true, 2 * 4095}, {4, true, 3 * 4095}};
    for (const Case& c : cases) {
        MemoryFile memory{bytes, c.failingRead};
        TriggerFile file;
        ASSERT_EQ(ReadTrigger(MemoryFileSource(memory), file), c.reads) << "read " << c.failingRead << " fails";
        if (c.reads)
            EXPECT_EQ(file.body, Letters(c.bodySize)) << "read " << c.failingRead << " fails";
    }
}

TEST(NativeTriggerReading, TheBodyHoldsWhatItsTextNeedsNotWhatTheFileSays)
{
    // A large file of NULs after a short text: what is kept follows the text.
    std::string body = "short" + std::string(1 << 20, '\0');
    // The first chunk is cut after "short" and the NUL chunks that follow add nothing.
    const std::string bytes = TriggerFileBytes("a", "b", "", body);
    MemoryFile memory{bytes};
    TriggerFile file;
    ASSERT_TRUE(ReadTrigger(MemoryFileSource(memory), file));
    EXPECT_EQ(file.body, "short");
    // The bound leaves room for a string's usual small capacity, but not for one reserved from the
    // file's size of over a million bytes.
    EXPECT_LT(file.body.capacity(), 64u) << "capacity " << file.body.capacity();
}

TEST(NativeTriggerFields, TextEndsAtTheFirstNulAndNeverPastTheField)
{
    struct Case {
        const char* what;
        std::string field;  // the field's bytes, NUL-filled to 256
        std::string text;
    };
    // The length 5 is given because a plain literal would end at its NUL and lose "cd". A field
    // filled to its last byte still yields 255 bytes, so a missing NUL never leads the reader past
    // the end.
    const Case cases[] = {
        {"empty", "", ""},
        {"a word", "rules", "rules"},
        {"bytes after the NUL", std::string("ab\0cd", 5), "ab"},
        {"255 bytes and the NUL", std::string(255, 'x'), std::string(255, 'x')},
        {"256 bytes without a NUL: the last is not text", std::string(256, 'y'), std::string(255, 'y')},
    };
    for (const Case& c : cases) {
        char field[TRIGGER_FIELD_SIZE] = {};
        // copy adds no NUL of its own: shorter rows end in the zeros set above, and the row of 256
        // bytes has none at all.
        c.field.copy(field, sizeof field);
        EXPECT_EQ(TriggerFieldText(field), c.text) << c.what;
    }

    // The other direction, text into a field: 300 letters are cut to 255 so that a NUL still fits.
    const Case set[] = {
        {"a word", "rules", "rules"},
        {"cut at its NUL", std::string("ab\0cd", 5), "ab"},
        {"cut to 255 bytes", std::string(300, 'z'), std::string(255, 'z')},
    };
    for (const Case& c : set) {
        char field[TRIGGER_FIELD_SIZE];
        // A field full of '#' shows whether the setter clears what lies behind the text or just
        // ends it with one NUL.
        std::memset(field, '#', sizeof field);
        SetTriggerFieldText(field, c.field);
        EXPECT_EQ(std::string(field, c.text.size()), c.text) << c.what;
        // Even the longest text leaves 256 - 255 = 1 byte to compare here.
        EXPECT_EQ(std::string(field + c.text.size(), sizeof field - c.text.size()),
                  std::string(sizeof field - c.text.size(), '\0'))
            << c.what << ": the rest of the field is zero";
    }
}

}  // namespace
