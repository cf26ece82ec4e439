// The bytes a client has yet to take, as pieces of blocks. A block queued
// for many clients (a broadcast, the menu entries, the help list) is held
// once however many wait for it; small writes to one client go into a
// block of its own. The memory of queues and blocks is counted in the
// total they were made with (the hub's, which it bounds).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

// What a piece's record costs besides the bytes, so that a flood of tiny
// messages counts too.
constexpr std::size_t OUTPUT_PIECE_COST = 32;
// What a block's bookkeeping costs besides the memory of its bytes.
constexpr std::size_t OUTPUT_BLOCK_COST = 48;
// Broadcasts shorter than this are copied into each queue; longer ones are
// held once and shared.
constexpr std::size_t SHARE_FROM = 4096;

// Never changed once made, except a block that one queue alone holds.
using SharedBlock = std::shared_ptr<std::string>;

struct OutputPiece {
    SharedBlock block;
    std::size_t offset = 0;  // bytes of the block already written
    bool owned = false;      // in this queue only: later writes may be appended
};

// The memory of the queues and blocks made with it: each block once (what
// its bytes were given, which appending may make more than their length),
// and each piece's record. It must outlast them.
struct HeldOutput {
    std::size_t bytes = 0;
};

struct OutputQueue {
    HeldOutput* held;
    std::deque<OutputPiece> pieces;
    std::size_t bytes = 0;  // not yet written

    explicit OutputQueue(HeldOutput& total) : held(&total) {}
    OutputQueue(const OutputQueue&) = delete;
    OutputQueue& operator=(const OutputQueue&) = delete;
    ~OutputQueue();  // gives its pieces back to the total
};

// A block to queue for many clients. Its bytes count in held until the
// last queue lets go of it. May throw std::bad_alloc.
SharedBlock MakeSharedBlock(HeldOutput& held, std::string bytes);

// Each may throw std::bad_alloc, leaving the queue as it was.
void QueueCopy(OutputQueue& queue, std::string_view bytes);
// What QueueCopy would add to the total: a new block and its piece, or
// what the last block grows by (its memory may grow by more than the bytes).
std::size_t CopyCost(const OutputQueue& queue, std::string_view bytes);
void QueueShared(OutputQueue& queue, const SharedBlock& block);

// The unwritten bytes of the first piece (empty when nothing is queued).
std::string_view NextOutput(const OutputQueue& queue);
// Copies the next unwritten bytes, across pieces, into out (room bytes at
// most); how many it copied.
std::size_t GatherOutput(const OutputQueue& queue, char* out, std::size_t room);
// Takes written bytes off the front of the queue, across pieces.
void TakeOutput(OutputQueue& queue, std::size_t written);

void ClearOutput(OutputQueue& queue);

// What a block's bytes count in the total.
std::size_t BlockMemory(const std::string& block);
