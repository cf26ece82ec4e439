// Clients' output queues under any sequence of writes, shared blocks,
// partial sends, clears and drops, with allocation failures: each queue's
// bytes against a model string, a failed write leaving its queue as it was,
// and the memory counted for all queues back to 0 once they are gone.
// Each step costs what its own bytes cost: the written bytes come from
// buffers made once, the model drops sent bytes by moving its start, each
// step checks the queue it touched, and what takes every piece of every
// queue is checked once the input is done. A queue holds at most 200 KB,
// past the 64 KB to which one queue's block grows several times over. The
// bytes of each write differ from byte to byte, from write to write and
// from queue to queue, so that a copy made from the wrong place, twice, or
// into another queue shows in the model.
#include "allocation_failure.h"
#include "fuzz_check.h"
#include "delivery/output_queue.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr std::size_t QUEUES = 3;
constexpr std::size_t BLOCKS = 3;
constexpr std::size_t LONGEST_WRITE = 70 * 1024;
constexpr std::size_t MOST_QUEUED = 200 * 1024;
constexpr std::size_t GATHER_ROOM = 100 * 1024;
// Where in its queue's buffer a write may begin.
constexpr std::size_t WRITE_STARTS = 4096;

// A queue's buffer of bytes to write: no two runs of it alike, and unlike
// every other queue's.
std::string WriteBytes(std::size_t queue)
{
    std::string bytes(LONGEST_WRITE + WRITE_STARTS, '\0');
    uint32_t next = 2166136261u ^ static_cast<uint32_t>(queue + 1) * 16777619u;
    for (char& byte : bytes) {
        next = next * 1103515245u + 12345u;
        byte = static_cast<char>(next >> 24);
    }
    return bytes;
}

// The bytes a queue has yet to send, in the order sent.
struct Model {
    std::string bytes;
    std::size_t sent = 0;  // bytes at the front already taken

    std::string_view Unsent() const { return std::string_view(bytes).substr(sent); }
    void Take(std::size_t count)
    {
        sent += count;
        // Dropped only once they are most of the string: each byte is moved
        // at most once more.
        if (sent > bytes.size() / 2) {
            bytes.erase(0, sent);
            sent = 0;
        }
    }
    void Clear()
    {
        bytes.clear();
        sent = 0;
    }
};

void CheckQueue(const OutputQueue& queue, const Model& model)
{
    const std::string_view unsent = model.Unsent();
    FUZZ_CHECK(queue.bytes == unsent.size());
    std::string_view next = NextOutput(queue);
    FUZZ_CHECK(unsent.starts_with(next));
    FUZZ_CHECK(next.empty() == unsent.empty());
}

void CheckPieces(const OutputQueue& queue, const Model& model)
{
    std::size_t total = 0;
    for (const OutputPiece& piece : queue.pieces) {
        FUZZ_CHECK(piece.offset < piece.block->size());
        total += piece.block->size() - piece.offset;
    }
    FUZZ_CHECK(total == model.Unsent().size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::array<std::string, QUEUES> WRITES = {WriteBytes(0), WriteBytes(1), WriteBytes(2)};
    static const std::unique_ptr<char[]> GATHERED(new char[GATHER_ROOM]);
    FuzzedDataProvider input(data, size);
    HeldOutput held;
    {
        std::array<std::unique_ptr<OutputQueue>, QUEUES> queues;
        std::array<Model, QUEUES> models;
        std::array<SharedBlock, BLOCKS> blocks;
        std::array<std::size_t, QUEUES> writes{};  // made to each queue
        for (auto& queue : queues)
            queue = std::make_unique<OutputQueue>(held);

        ArmAllocationFailure(input.ConsumeIntegralInRange<uint32_t>(0, 64));
        while (input.remaining_bytes() > 0) {
            const std::size_t q = input.ConsumeIntegralInRange<std::size_t>(0, QUEUES - 1);
            const std::size_t b = input.ConsumeIntegralInRange<std::size_t>(0, BLOCKS - 1);
            OutputQueue& queue = *queues[q];
            Model& model = models[q];
            switch (input.ConsumeIntegralInRange<int>(0, 6)) {
            case 0: {
                // A write of up to 70 KB: past the size to which a piece of
                // one queue's small writes grows.
                const std::size_t room = MOST_QUEUED - std::min(MOST_QUEUED, model.Unsent().size());
                const std::size_t length = std::min(room, input.ConsumeIntegralInRange<std::size_t>(0, LONGEST_WRITE));
                const std::size_t start = writes[q]++ * 257 % WRITE_STARTS;
                const std::string_view bytes = std::string_view(WRITES[q]).substr(start, length);
                try {
                    {
                        ProductCall product;
                        QueueCopy(queue, bytes);
                    }
                    model.bytes += bytes;
                } catch (const std::bad_alloc&) {
                }
                break;
            }
            case 1: {
                const std::string bytes = input.ConsumeRandomLengthString(200);
                try {
                    ProductCall product;
                    blocks[b] = MakeSharedBlock(held, bytes);
                } catch (const std::bad_alloc&) {
                }
                break;
            }
            case 2:
                if (blocks[b] && model.Unsent().size() + blocks[b]->size() <= MOST_QUEUED) {
                    try {
                        {
                            ProductCall product;
                            QueueShared(queue, blocks[b]);
                        }
                        model.bytes += *blocks[b];
                    } catch (const std::bad_alloc&) {
                    }
                }
                break;
            case 3: {
                // A send of the first piece's bytes, or of bytes gathered
                // across pieces into a buffer of a chosen size.
                std::string_view next = NextOutput(queue);
                if (input.ConsumeBool()) {
                    const std::size_t room = input.ConsumeIntegralInRange<std::size_t>(1, GATHER_ROOM);
                    next = std::string_view(GATHERED.get(), GatherOutput(queue, GATHERED.get(), room));
                    FUZZ_CHECK(next.size() == std::min(room, model.Unsent().size()));
                }
                if (next.empty())
                    break;
                FUZZ_CHECK(model.Unsent().starts_with(next));
                const std::size_t written = input.ConsumeIntegralInRange<std::size_t>(1, next.size());
                TakeOutput(queue, written);
                model.Take(written);
                break;
            }
            case 4:
                ClearOutput(queue);
                model.Clear();
                break;
            case 5:
                blocks[b].reset();
                break;
            case 6:
                queues[q].reset();
                model.Clear();
                queues[q] = std::make_unique<OutputQueue>(held);
                break;
            }
            CheckQueue(*queues[q], models[q]);
        }
        DisarmAllocationFailure();
        for (std::size_t i = 0; i < QUEUES; ++i) {
            CheckQueue(*queues[i], models[i]);
            CheckPieces(*queues[i], models[i]);
        }
        // Each block queued is counted, once however many queues hold it.
        std::set<const std::string*> queuedBlocks;
        std::size_t queuedBlockBytes = 0;
        for (const auto& each : queues)
            for (const OutputPiece& piece : each->pieces)
                if (queuedBlocks.insert(piece.block.get()).second)
                    queuedBlockBytes += piece.block->size() + OUTPUT_PIECE_COST;
        FUZZ_CHECK(held.bytes >= queuedBlockBytes);
    }
    // Every queue and block gone: nothing may still be counted as held.
    FUZZ_CHECK(held.bytes == 0);
    return 0;
}
