// Clients' output queues under any sequence of writes, shared blocks,
// partial sends, clears and drops, with allocation failures: each queue's
// bytes against a model string, a failed write leaving its queue as it was,
// and the memory counted for all queues back to 0 once they are gone.
#include "allocation_failure.h"
#include "fuzz_check.h"
#include "output_queue.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr std::size_t QUEUES = 3;
constexpr std::size_t BLOCKS = 3;

void CheckQueue(const OutputQueue& queue, const std::string& model)
{
    FUZZ_CHECK(queue.bytes == model.size());
    std::string_view next = NextOutput(queue);
    FUZZ_CHECK(std::string_view(model).starts_with(next));
    FUZZ_CHECK(next.empty() == model.empty());
    std::size_t total = 0;
    for (const OutputPiece& piece : queue.pieces) {
        FUZZ_CHECK(piece.offset < piece.block->size());
        total += piece.block->size() - piece.offset;
    }
    FUZZ_CHECK(total == model.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    HeldOutput held;
    {
        std::array<std::unique_ptr<OutputQueue>, QUEUES> queues;
        std::array<std::string, QUEUES> models;
        std::array<SharedBlock, BLOCKS> blocks;
        for (auto& queue : queues)
            queue = std::make_unique<OutputQueue>(held);

        ArmAllocationFailure(input.ConsumeIntegralInRange<uint32_t>(0, 64));
        while (input.remaining_bytes() > 0) {
            const std::size_t q = input.ConsumeIntegralInRange<std::size_t>(0, QUEUES - 1);
            const std::size_t b = input.ConsumeIntegralInRange<std::size_t>(0, BLOCKS - 1);
            OutputQueue& queue = *queues[q];
            std::string& model = models[q];
            switch (input.ConsumeIntegralInRange<int>(0, 6)) {
            case 0: {
                // A write of up to 70 KB: past the size to which a piece of
                // one queue's small writes grows.
                const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(0, 70 * 1024);
                const std::string bytes(length, static_cast<char>('a' + q));
                try {
                    {
                        ProductCall product;
                        QueueCopy(queue, bytes);
                    }
                    model += bytes;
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
                if (blocks[b]) {
                    try {
                        {
                            ProductCall product;
                            QueueShared(queue, blocks[b]);
                        }
                        model += *blocks[b];
                    } catch (const std::bad_alloc&) {
                    }
                }
                break;
            case 3: {
                // A send of the first piece's bytes, or of bytes gathered
                // across pieces into a buffer of a chosen size.
                std::string_view next = NextOutput(queue);
                std::string gathered;
                if (input.ConsumeBool()) {
                    gathered.resize(input.ConsumeIntegralInRange<std::size_t>(1, 100 * 1024));
                    gathered.resize(GatherOutput(queue, gathered.data(), gathered.size()));
                    next = gathered;
                }
                if (next.empty())
                    break;
                FUZZ_CHECK(model.compare(0, next.size(), next.data(), next.size()) == 0);
                const std::size_t written = input.ConsumeIntegralInRange<std::size_t>(1, next.size());
                TakeOutput(queue, written);
                model.erase(0, written);
                break;
            }
            case 4:
                ClearOutput(queue);
                model.clear();
                break;
            case 5:
                blocks[b].reset();
                break;
            case 6:
                queues[q].reset();
                model.clear();
                queues[q] = std::make_unique<OutputQueue>(held);
                break;
            }
            for (std::size_t i = 0; i < QUEUES; ++i)
                CheckQueue(*queues[i], models[i]);
            // Each block queued is counted, once however many queues hold it.
            std::set<const std::string*> queuedBlocks;
            std::size_t queuedBlockBytes = 0;
            for (const auto& each : queues)
                for (const OutputPiece& piece : each->pieces)
                    if (queuedBlocks.insert(piece.block.get()).second)
                        queuedBlockBytes += piece.block->size();
            FUZZ_CHECK(held.bytes >= queuedBlockBytes);
        }
        DisarmAllocationFailure();
    }
    // Every queue and block gone: nothing may still be counted as held.
    FUZZ_CHECK(held.bytes == 0);
    return 0;
}
