// A client's output queue: the bytes come out in order, however the socket
// takes them, and the memory counted for every queue goes back to where it
// was once they are written or dropped.
#include "delivery/output_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes the whole queue, taking at most step bytes at a time.
std::string Drain(OutputQueue& queue, std::size_t step)
{
    std::string out;
    // An empty view means that nothing is left. The view is asked for again after each TakeOutput,
    // because the one before it describes bytes already taken.
    for (std::string_view next = NextOutput(queue); !next.empty(); next = NextOutput(queue)) {
        std::size_t taken = std::min(step, next.size());
        // Copied out before TakeOutput, which may release the piece the view points into.
        out.append(next.substr(0, taken));
        TakeOutput(queue, taken);
    }
    return out;
}

TEST(NativeOutputQueue, BytesComeOutInOrderWhateverTheSocketTakes)
{
    // The copy of 70 * 1024 = 71680 bytes is longer than the 65536 step, so it cannot leave in one
    // write. The last step is larger than the whole queue, so each write takes all that is
    // offered.
    for (std::size_t step : {1u, 3u, 64u * 1024u, 1u << 20}) {
        HeldOutput held;
        const std::size_t heldBefore = held.bytes;
        {
            // The inner scope destroys the queue and the menu before the count is compared for the
            // last time; both must go before held, which they count in.
            OutputQueue queue(held);
            SharedBlock menu = MakeSharedBlock(held, "$UserCommand 1 1 A$<%[mynick]> !a&#124;|");
            QueueCopy(queue, "$Lock EXTENDEDPROTOCOLABC Pk=x|");
            QueueCopy(queue, "$HubName hub|");
            QueueShared(queue, menu);
            // Neither an empty copy nor an empty shared block may leave an empty piece: NextOutput
            // would give an empty view there, and Drain would stop with the rest unsent.
            QueueCopy(queue, "");
            QueueShared(queue, MakeSharedBlock(held, ""));
            QueueCopy(queue, std::string(70 * 1024, 'b'));
            QueueCopy(queue, "<Bot> hi|");
            const std::string all =
                "$Lock EXTENDEDPROTOCOLABC Pk=x|$HubName hub|" + *menu + std::string(70 * 1024, 'b') + "<Bot> hi|";
            EXPECT_EQ(queue.bytes, all.size()) << "step " << step;
            EXPECT_EQ(Drain(queue, step), all) << "step " << step;
            EXPECT_EQ(queue.bytes, 0u) << "step " << step;
            EXPECT_TRUE(queue.pieces.empty()) << "step " << step;
        }
        EXPECT_EQ(held.bytes, heldBefore) << "step " << step;
    }
}

TEST(NativeOutputQueue, ASharedBlockIsCountedOnceAndFreedWithItsLastQueue)
{
    HeldOutput held;
    const std::size_t heldBefore = held.bytes;
    const std::string text(1000, 'm');
    {
        OutputQueue a(held), b(held);
        SharedBlock block = MakeSharedBlock(held, text);
        // Counts are taken as differences, so the test needs no knowledge of how large a piece's
        // record is.
        const std::size_t withBlock = held.bytes;
        QueueShared(a, block);
        const std::size_t onePiece = held.bytes - withBlock;
        QueueShared(b, block);
        EXPECT_EQ(held.bytes, withBlock + 2 * onePiece) << "the block's bytes once, a record per queue";
        EXPECT_GE(withBlock - heldBefore, text.size());
        // Drops the test's own reference, so that from here only the two queues keep the block
        // alive.
        block.reset();
        EXPECT_EQ(Drain(a, 100), text);
        EXPECT_EQ(held.bytes, withBlock + onePiece) << "b still holds the block";
        ClearOutput(b);
        EXPECT_EQ(held.bytes, heldBefore);
    }
    EXPECT_EQ(held.bytes, heldBefore);
}

TEST(NativeOutputQueue, SmallWritesShareAPieceButNeverGrowASharedBlock)
{
    struct Case {
        const char* what;
        bool sharedFirst;
        std::size_t pieces;
    };
    // Three copies fit one piece. After a shared block, a| has to open a second piece, which b|
    // then joins.
    const Case cases[] = {{"three copies", false, 1}, {"copies after a shared block", true, 2}};
    for (const Case& c : cases) {
        HeldOutput held;
        OutputQueue queue(held);
        SharedBlock shared = MakeSharedBlock(held, "shared|");
        if (c.sharedFirst)
            QueueShared(queue, shared);
        QueueCopy(queue, "a|");
        QueueCopy(queue, "b|");
        if (!c.sharedFirst)
            QueueCopy(queue, "c|");
        EXPECT_EQ(queue.pieces.size(), c.pieces) << c.what;
        // Other queues may hold the same block, so text appended to it would reach their clients
        // too.
        EXPECT_EQ(*shared, "shared|") << c.what;
    }
}

TEST(NativeOutputQueue, AQueueDroppedWithBytesPendingGivesThemBack)
{
    HeldOutput held;
    const std::size_t heldBefore = held.bytes;
    {
        OutputQueue queue(held);
        QueueCopy(queue, std::string(5000, 'x'));
        QueueShared(queue, MakeSharedBlock(held, std::string(3000, 'y')));
        // Leaves the first piece partly written, the state of a client that goes in the middle of
        // a send.
        TakeOutput(queue, 10);
        // 5000 + 3000 bytes were queued, and at least 8000 must still be counted although ten have
        // been taken.
        EXPECT_GT(held.bytes, heldBefore + 8000 - 1);
    }
    EXPECT_EQ(held.bytes, heldBefore);
}

}  // namespace
