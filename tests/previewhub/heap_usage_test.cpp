// The heap figure the hub's "stats" logs counts memory in use: busy heap
// entries, not the free space a heap keeps for later.
#include "heap_usage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HeapUsage, CountsBusyBlocksOnlyAndEveryHeap)
{
    // A heap of its own, so that nothing else allocates in it meanwhile;
    // small blocks, which the heap keeps as free entries once freed.
    constexpr std::size_t COUNT = 2000, SIZE = 1000;
    HeapFigures before = MeasureHeaps();
    HANDLE heap = HeapCreate(0, 0, 0);
    ASSERT_NE(heap, nullptr);
    std::vector<void*> blocks;
    blocks.reserve(COUNT);
    HeapFigures reserved = MeasureHeaps();  // the vector's own block counted
    for (std::size_t i = 0; i < COUNT; ++i) {
        blocks.push_back(HeapAlloc(heap, 0, SIZE));
        ASSERT_NE(blocks.back(), nullptr);
    }
    HeapFigures holding = MeasureHeaps();
    for (void* block : blocks)
        ASSERT_TRUE(HeapFree(heap, 0, block));
    HeapFigures freed = MeasureHeaps();
    HeapDestroy(heap);

    EXPECT_EQ(before.unwalked, 0);
    EXPECT_EQ(reserved.heaps, before.heaps + 1);  // the new heap is walked too
    EXPECT_EQ(holding.bytes - reserved.bytes, COUNT * SIZE);
    EXPECT_EQ(holding.blocks - reserved.blocks, COUNT);
    // Freed, the blocks stay in the heap as free space: not counted.
    EXPECT_EQ(freed.bytes, reserved.bytes);
    EXPECT_EQ(freed.blocks, reserved.blocks);
}

}  // namespace
