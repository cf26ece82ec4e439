#include "lock_key.h"

#include <cstdio>

std::string MakeLock(uint32_t randomValue)
{
    std::string lock = "EXTENDEDPROTOCOL";
    uint32_t state = randomValue ^ 0x9E3779B9u;
    if (state == 0)
        state = 1;  // the one state xorshift never leaves
    for (int i = 0; i < 16; ++i) {
        // xorshift: cheap, and plenty for a text that only has to differ.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        lock += static_cast<char>('A' + state % 26);
    }
    return lock;
}

std::string KeyFromLock(std::string_view lock)
{
    const std::size_t n = lock.size();
    std::string key;
    if (n < 2)
        return key;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(lock[i]); };
    for (std::size_t i = 0; i < n; ++i) {
        unsigned value = i == 0 ? byte(0) ^ byte(n - 1) ^ byte(n - 2) ^ 5 : byte(i) ^ byte(i - 1);
        value = ((value << 4) | (value >> 4)) & 0xFF;
        if (value == 0 || value == 5 || value == 36 || value == 96 || value == 124 || value == 126) {
            // value is a byte: the escape always fits.
            char escaped[16];
            if (std::snprintf(escaped, sizeof escaped, "/%%DCN%03u%%/", value) > 0)
                key += escaped;
        } else {
            key += static_cast<char>(value);
        }
    }
    return key;
}
