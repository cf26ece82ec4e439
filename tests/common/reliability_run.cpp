/*
 * Reads from the environment how large a reliability run is and where its random cases start.
 * RandomStartValue takes and prints the start value, PartGenerator derives each part's generator
 * from it, and ReplayNote puts it into a failure's text, so that giving it back repeats the same
 * generators.
 */
#include "reliability_run.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::string Environment(const char* name)
{
    char value[64];
    DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    // A value that does not fit counts as unset; 63 characters is the longest that does.
    if (length == 0 || length >= sizeof value)
        return "";
    return std::string(value, length);
}

}  // namespace

bool LongRun()
{
    return Environment("RELIABILITY_SIZE") == "long";
}

int Scaled(int quick, int long_)
{
    return LongRun() ? long_ : quick;
}

uint32_t RandomStartValue(const char* test)
{
    std::string given = Environment("RELIABILITY_RNG");
    uint32_t value;
    if (!given.empty()) {
        // Base 0 accepts hexadecimal too: 0x1F and 31 give the same start.
        value = static_cast<uint32_t>(std::strtoul(given.c_str(), nullptr, 0));
    } else {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        value = static_cast<uint32_t>(now.QuadPart) ^ (GetCurrentProcessId() << 16) ^ GetTickCount();
    }
    std::printf("[ %s ] random start value %lu (%s run)\n", test, static_cast<unsigned long>(value),
                LongRun() ? "long" : "quick");
    // Flushed so that the value is out even if the test then crashes.
    std::fflush(stdout);
    return value;
}

std::string ReplayNote(uint32_t value)
{
    return "random start value " + std::to_string(value) + " (replay with RELIABILITY_RNG=" + std::to_string(value) +
           (LongRun() ? " RELIABILITY_SIZE=long)" : ")");
}

std::mt19937 PartGenerator(uint32_t value, uint32_t part)
{
    // One splitmix64 step over both numbers: neighbouring parts get
    // unrelated generators.
    uint64_t mixed = (static_cast<uint64_t>(value) << 32 | part) + 0x9e3779b97f4a7c15ull;
    // Value 1 with part 2 enters the mixing as 0x100000002 plus the constant, and value 2 with
    // part 1 as 0x200000001 plus it.
    mixed = (mixed ^ (mixed >> 30)) * 0xbf58476d1ce4e5b9ull;
    mixed = (mixed ^ (mixed >> 27)) * 0x94d049bb133111ebull;
    mixed ^= mixed >> 31;
    return std::mt19937(static_cast<uint32_t>(mixed));
}
