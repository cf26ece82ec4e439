/*
 * Walks the change records by their offsets until a name ends in ".trig" or the last record is
 * passed. Each length and offset is checked against the bytes left before it is used, and a record
 * that fails a check ends the walk with true.
 */
#include "folder_notices.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t HEAD = 12;  // next offset, action, name length
constexpr char16_t SUFFIX[] = u".trig";
constexpr std::size_t SUFFIX_UNITS = 5;

uint32_t Field(const unsigned char* at)
{
    // Copied and not cast, as the bytes need not be aligned for a uint32_t.
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

char16_t Unit(const unsigned char* at)
{
    char16_t unit;
    std::memcpy(&unit, at, sizeof unit);
    return unit;
}

bool EndsWithTrig(const unsigned char* name, std::size_t units)
{
    if (units < SUFFIX_UNITS)
        return false;
    const unsigned char* end = name + 2 * (units - SUFFIX_UNITS);
    for (std::size_t i = 0; i < SUFFIX_UNITS; ++i) {
        char16_t unit = Unit(end + 2 * i);
        // Only A to Z are folded, which is enough for the suffix: "X.TRIG" matches.
        if (unit >= u'A' && unit <= u'Z')
            unit = static_cast<char16_t>(unit - u'A' + u'a');
        if (unit != SUFFIX[i])
            return false;
    }
    return true;
}

}  // namespace

bool NoticesNameATrigger(const unsigned char* notices, std::size_t size)
{
    std::size_t at = 0;
    while (true) {
        if (size - at < HEAD)
            return true;
        const uint32_t next = Field(notices + at);
        const uint32_t nameBytes = Field(notices + at + 8);
        if (nameBytes % 2 != 0 || nameBytes > size - at - HEAD)
            return true;
        if (EndsWithTrig(notices + at + HEAD, nameBytes / 2))
            return true;
        if (next == 0)
            return false;
        // An offset equal to the bytes left passes and is caught by the HEAD test next time round.
        // So at never exceeds size, and size - at cannot wrap.
        if (next > size - at)
            return true;
        at += next;
    }
}
