#include "output_queue.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::size_t PIECE_COST = OUTPUT_PIECE_COST;
// A block of one queue takes later small writes into the room it has, and
// grows for them while it is smaller than this: a write never makes a
// large block's memory double (a bot's line past the bound included).
constexpr std::size_t GROWS_BELOW = 2048;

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
    const std::size_t size = block->size();
    queue.pieces.push_back({std::move(block), 0, owned});
    queue.held->bytes += PIECE_COST;
    queue.bytes += size;
}

// The last piece, when later writes may be appended to its block.
bool AppendsToLast(const OutputQueue& queue, std::string_view bytes)
{
    if (queue.pieces.empty())
        return false;
    const OutputPiece& last = queue.pieces.back();
    return last.owned &&
           (last.block->size() + bytes.size() <= last.block->capacity() || last.block->capacity() < GROWS_BELOW);
}

}  // namespace

OutputQueue::~OutputQueue()
{
    ClearOutput(*this);
}

SharedBlock MakeSharedBlock(HeldOutput& held, std::string bytes)
{
    auto owned = std::make_unique<std::string>(std::move(bytes));
    held.bytes += BlockMemory(*owned);
    // Should the shared pointer fail, it calls the release itself.
    return SharedBlock(owned.release(), BlockRelease{&held});
}

std::size_t CopyCost(const OutputQueue& queue, std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    if (!AppendsToLast(queue, bytes))
        return std::max(bytes.size(), std::string().capacity()) + OUTPUT_BLOCK_COST + PIECE_COST;
    // A string grows to twice its room, or to what it needs when more.
    const std::string& block = *queue.pieces.back().block;
    const std::size_t needed = block.size() + bytes.size();
    return needed <= block.capacity() ? 0 : std::max(2 * block.capacity(), needed) - block.capacity();
}

void QueueCopy(OutputQueue& queue, std::string_view bytes)
{
    if (bytes.empty())
        return;
    if (AppendsToLast(queue, bytes)) {
        // Only this queue holds the block: it is ours to grow (its memory
        // may grow by more than the bytes).
        OutputPiece& last = queue.pieces.back();
        const std::size_t before = BlockMemory(*last.block);
        last.block->append(bytes);
        queue.held->bytes += BlockMemory(*last.block) - before;
        queue.bytes += bytes.size();
        return;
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
    queue.held->bytes -= PIECE_COST * queue.pieces.size();
    queue.pieces.clear();
    queue.bytes = 0;
}

std::size_t BlockMemory(const std::string& block)
{
    return block.capacity() + OUTPUT_BLOCK_COST;
}
