// The $Key of any lock against the standard algorithm written out another
// way, and the locks the hub makes. Before the first input, the key and the
// model each give the known answers (worked out by hand from the
// algorithm's steps), so that the two cannot drift together.
#include "fuzz_check.h"
#include "lock_key.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace {

bool Reserved(unsigned value)
{
    return value == 0 || value == 5 || value == 36 || value == 96 || value == 124 || value == 126;
}

// Each byte mixed with the one before it (the first with the last two and
// 5), its nibbles swapped, the reserved values written as "/%DCNnnn%/".
std::string ModelKey(std::string_view lock)
{
    const std::size_t n = lock.size();
    std::string key;
    if (n < 2)
        return key;
    for (std::size_t i = 0; i < n; ++i) {
        unsigned mixed = static_cast<unsigned char>(lock[i]);
        if (i == 0)
            mixed ^= static_cast<unsigned char>(lock[n - 1]) ^ static_cast<unsigned char>(lock[n - 2]) ^ 5u;
        else
            mixed ^= static_cast<unsigned char>(lock[i - 1]);
        const unsigned swapped = ((mixed & 0x0F) << 4) | (mixed >> 4);
        if (Reserved(swapped)) {
            const std::string digits = std::to_string(swapped);
            key += "/%DCN" + std::string(3 - digits.size(), '0') + digits + "%/";
        } else {
            key += static_cast<char>(swapped);
        }
    }
    return key;
}

// Locks and their keys: a lock as hubs send it, one whose key holds each
// of the six reserved values, the shortest lock with a key and two without.
struct KnownAnswer {
    std::string_view lock;
    std::string_view key;
};
constexpr KnownAnswer KNOWN_ANSWERS[] = {
    {"EXTENDEDPROTOCOLABCABCABCABCABCABC",
     "\x14\xd1\xc0\x11\xb0\xa0\x10\x10\x41\x20\xd1\xb1\xb1\xc0\xc0\x30\xd0\x30\x10\x20\x30\x10\x20\x30\x10\x20\x30"
     "\x10\x20\x30\x10\x20\x30\x10"},
    {"a1su\xb2UU", "F/%DCN005%//%DCN036%//%DCN096%//%DCN124%//%DCN126%//%DCN000%/"},
    {"AB", "t0"},
    {"A", ""},
    {"", ""},
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const KnownAnswer& known : KNOWN_ANSWERS) {
        FUZZ_CHECK(KeyFromLock(known.lock) == known.key);
        FUZZ_CHECK(ModelKey(known.lock) == known.key);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const std::string lock = MakeLock(input.ConsumeIntegral<uint32_t>());
    FUZZ_CHECK(lock.size() == 32 && lock.starts_with("EXTENDEDPROTOCOL"));
    FUZZ_CHECK(lock.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos);
    FUZZ_CHECK(KeyFromLock(lock) == ModelKey(lock));

    const std::string any = input.ConsumeRemainingBytesAsString();
    const std::string key = KeyFromLock(any);
    FUZZ_CHECK(key == ModelKey(any));
    return 0;
}
