// The trigger reader over a file in memory, against a model of the format:
// no trigger from an empty file, one shorter than its head or one whose
// head cannot be read; otherwise the head's 768 bytes as they are and a body
// of each 4095-byte chunk's text up to its first NUL, up to the first read
// that fails. An allocation that fails fails the read and leaves no body.
#include "allocation_failure.h"
#include "fuzz_check.h"
#include "memory_file.h"
#include "trigger_file.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>

namespace {

constexpr std::size_t CHUNK = 4095;

bool ModelRead(const std::string& bytes, unsigned long long sizeSeen, int failingRead, std::string& body)
{
    if (sizeSeen == 0 || failingRead == 0 || bytes.size() < TRIGGER_HEADER_SIZE)
        return false;
    body.clear();
    int read = 1;
    for (std::size_t at = TRIGGER_HEADER_SIZE; at < bytes.size() && read != failingRead; at += CHUNK, ++read) {
        std::string_view chunk = std::string_view(bytes).substr(at, CHUNK);
        body.append(chunk.substr(0, chunk.find('\0')));
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const int failingRead = input.ConsumeIntegralInRange<int>(-1, 6);
    const uint32_t failingAllocation = input.ConsumeIntegralInRange<uint32_t>(0, 8);
    // Each byte of the input stands for a run of up to 16 in the file, so
    // that short inputs make files of several chunks.
    const std::size_t stretch = input.ConsumeIntegralInRange<std::size_t>(1, 16);
    // The size the reader is told may be less than what it reads: a file
    // that grew after its size was taken. Its reservation then falls short,
    // and memory can fail with text already read.
    const bool grew = input.ConsumeBool();
    std::string bytes;
    for (char c : input.ConsumeRemainingBytesAsString())
        bytes.append(stretch, c);
    const unsigned long long sizeSeen = grew ? bytes.size() / 4 : bytes.size();

    std::string expected;
    const bool expectRead = ModelRead(bytes, sizeSeen, failingRead, expected);

    MemoryFile memory{bytes, failingRead};
    TriggerByteSource source = MemoryFileSource(memory);
    source.size = sizeSeen;
    TriggerFile file;
    file.body = "left from before";
    ArmAllocationFailure(failingAllocation);
    bool read = false;
    {
        ProductCall product;
        read = ReadTrigger(source, file);
    }
    const bool allocationFailed = AllocationFailed();
    DisarmAllocationFailure();

    if (read) {
        FUZZ_CHECK(expectRead);
        FUZZ_CHECK(file.body == expected);
        FUZZ_CHECK(std::memcmp(&file.header, bytes.data(), TRIGGER_HEADER_SIZE) == 0);
        FUZZ_CHECK(file.body.find('\0') == std::string::npos);
    } else if (expectRead) {
        // Only memory may fail a read the format allows, and then no body
        // is left behind.
        FUZZ_CHECK(allocationFailed);
        FUZZ_CHECK(file.body.empty() && file.body.capacity() <= 15);
    }
    return 0;
}
