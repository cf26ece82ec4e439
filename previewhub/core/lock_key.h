// The $Lock a hub sends and the $Key a client must answer with.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A lock text of letters that starts with "EXTENDEDPROTOCOL", different for
// each randomValue.
std::string MakeLock(uint32_t randomValue);

// The standard key of a lock: each byte is the lock byte XOR the one before
// it (the first: lock[0] ^ lock[n-1] ^ lock[n-2] ^ 5) with its nibbles
// swapped; bytes 0, 5, 36, 96, 124 and 126 are written "/%DCN000%/".
std::string KeyFromLock(std::string_view lock);
