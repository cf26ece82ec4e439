/*
 * Keeps a client's waiting output as a list of pieces, each a shared block and the offset up to
 * which it was written. Two counts move with it: queue.bytes is what this queue has still to
 * write, held->bytes the memory of blocks and pieces. A block is counted once however many queues
 * share it, a piece once for each queue. Looking at the output changes nothing; only TakeOutput
 * and ClearOutput remove it.
 */
#include "output_queue.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t PIECE_COST = OUTPUT_PIECE_COST;
// A block of one queue takes later small writes until it is this long.
constexpr std::size_t OWNED_BLOCK_FILL = 64 * 1024;

// Runs when the last holder lets the block go. It subtracts the capacity of that moment, so
// whoever grows a block must add the growth to the count, and the HeldOutput must outlive its
// blocks.
struct BlockRelease {
    HeldOutput* held;

    void operator()(std::string* block) const
    {
        held->bytes -= BlockMemory(*block);
        delete block;
    }
};

void PushPiece(OutputQueue& queue, SharedBlock block, bool owned)
{
    // Read before the block is moved into the piece.
    const std::size_t size = block->size();
    queue.pieces.push_back({std::move(block), 0, owned});
    queue.held->bytes += PIECE_COST;
    queue.bytes += size;
}

}  // namespace

OutputQueue::~OutputQueue()
{
    ClearOutput(*this);
}

SharedBlock MakeSharedBlock(HeldOutput& held, std::string bytes)
{
    auto owned = std::make_unique<std::string>(std::move(bytes));
    // Counted before the shared pointer is made, since the release subtracts it again if that
    // fails.
    held.bytes += BlockMemory(*owned);
    // Should the shared pointer fail, it calls the release itself.
    return SharedBlock(owned.release(), BlockRelease{&held});
}

void QueueCopy(OutputQueue& queue, std::string_view bytes)
{
    if (bytes.empty())
        return;
    if (!queue.pieces.empty()) {
        OutputPiece& last = queue.pieces.back();
        // Bytes of the block already written count towards the limit: a block of 65000 takes 536
        // more, while 600 start a new piece.
        if (last.owned && last.block->size() + bytes.size() <= OWNED_BLOCK_FILL) {
            // Only this queue holds the block: it is ours to grow (its
            // memory may grow by more than the bytes).
            const std::size_t before = BlockMemory(*last.block);
            last.block->append(bytes);
            queue.held->bytes += BlockMemory(*last.block) - before;
            queue.bytes += bytes.size();
            return;
        }
    }
    PushPiece(queue, MakeSharedBlock(*queue.held, std::string(bytes)), true);
}

void QueueShared(OutputQueue& queue, const SharedBlock& block)
{
    if (!block->empty())
        PushPiece(queue, block, false);
}

std::string_view NextOutput(const OutputQueue& queue)
{
    if (queue.pieces.empty())
        return {};
    const OutputPiece& first = queue.pieces.front();
    return std::string_view(*first.block).substr(first.offset);
}

std::size_t GatherOutput(const OutputQueue& queue, char* out, std::size_t room)
{
    std::size_t copied = 0;
    for (const OutputPiece& piece : queue.pieces) {
        if (copied == room)
            break;
        const std::string_view bytes = std::string_view(*piece.block).substr(piece.offset);
        const std::size_t part = std::min(bytes.size(), room - copied);
        std::memcpy(out + copied, bytes.data(), part);
        copied += part;
    }
    return copied;
}

void TakeOutput(OutputQueue& queue, std::size_t written)
{
    while (written > 0 && !queue.pieces.empty()) {
        OutputPiece& first = queue.pieces.front();
        // With 6 and 8 bytes waiting in two pieces and 10 written, the first piece goes and the
        // second stays with offset 4.
        const std::size_t part = std::min(written, first.block->size() - first.offset);
        first.offset += part;
        queue.bytes -= part;
        written -= part;
        if (first.offset == first.block->size()) {
            queue.pieces.pop_front();
            queue.held->bytes -= PIECE_COST;
        }
    }
}

void ClearOutput(OutputQueue& queue)
{
    // The pieces are counted before clear empties the list; the blocks give back their own memory.
    queue.held->bytes -= PIECE_COST * queue.pieces.size();
    queue.pieces.clear();
    queue.bytes = 0;
}

std::size_t BlockMemory(const std::string& block)
{
    return block.capacity() + OUTPUT_BLOCK_COST;
}
