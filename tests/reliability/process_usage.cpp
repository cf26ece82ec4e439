/*
 * Takes one snapshot of what the process holds and turns snapshots into text. MeasureProcessUsage
 * fills a fresh ProcessUsage through the heap and address-space walks, the two slot probes and the
 * system's own counters. Each probe gives back what it took, so repeated measurements do not add
 * up. Figures prints one snapshot, Growth the signed difference of two.
 */
#include "process_usage.h"

#include "heap_usage.h"

#include <windows.h>
#include <psapi.h>

#include <vector>

namespace {

void WalkHeaps(ProcessUsage& usage)
{
    HeapFigures heap = MeasureHeaps();
    usage.heapBusyBytes = heap.bytes;
    usage.heapBusyEntries = heap.blocks;
    usage.heaps = static_cast<std::size_t>(heap.heaps);
}

// Adds to committedPrivate without resetting it, so the caller must pass a zeroed usage.
void WalkAddressSpace(ProcessUsage& usage)
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    auto* at = static_cast<char*>(system.lpMinimumApplicationAddress);
    auto* end = static_cast<char*>(system.lpMaximumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    while (at < end && VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            usage.committedPrivate += region.RegionSize;
        // Steps from the region's base, not from the queried address, so the next query starts at
        // the following region.
        at = static_cast<char*>(region.BaseAddress) + region.RegionSize;
    }
}

std::size_t HandleSlot()
{
    HANDLE probe = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!probe)
        return 0;
    // Handle values go up in steps of 4, so handle 0x64 is slot 25.
    std::size_t slot = reinterpret_cast<std::size_t>(probe) / 4;
    CloseHandle(probe);
    return slot;
}

std::size_t TlsSlot()
{
    DWORD slot = TlsAlloc();
    // With no slot free the result is 1088, one past the last index, 1087.
    if (slot == TLS_OUT_OF_INDEXES)
        return 1088;
    TlsFree(slot);
    return slot;
}

std::string Signed(long long value)
{
    std::string text = value > 0 ? "+" : "";
    return text.append(std::to_string(value));
}

}  // namespace

ProcessUsage MeasureProcessUsage()
{
    ProcessUsage usage;
    WalkHeaps(usage);
    WalkAddressSpace(usage);
    usage.handleSlot = HandleSlot();
    usage.tlsSlot = TlsSlot();
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles))
        usage.handleCount = handles;
    PROCESS_MEMORY_COUNTERS_EX counters{};
    // The size tells the call that the longer structure, with PrivateUsage, is there to fill.
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters))
        usage.privateUsage = counters.PrivateUsage;
    return usage;
}

std::string Figures(const ProcessUsage& usage)
{
    return "heap busy " + std::to_string(usage.heapBusyBytes) + " bytes in " + std::to_string(usage.heapBusyEntries) +
           " blocks of " + std::to_string(usage.heaps) + " heaps, committed private " +
           std::to_string(usage.committedPrivate / 1024) + " KiB, handle slot " + std::to_string(usage.handleSlot) +
           ", TLS slot " + std::to_string(usage.tlsSlot) + ", GetProcessHandleCount " +
           std::to_string(usage.handleCount) + ", GetProcessMemoryInfo private " +
           std::to_string(usage.privateUsage / 1024) + " KiB";
}

std::string Growth(const ProcessUsage& from, const ProcessUsage& to)
{
    // Both sides are made signed before subtracting; a shrinking size_t difference would wrap to a
    // huge number.
    auto delta = [](std::size_t a, std::size_t b) { return static_cast<long long>(b) - static_cast<long long>(a); };
    return "heap busy " + Signed(delta(from.heapBusyBytes, to.heapBusyBytes)) + " bytes (" +
           Signed(delta(from.heapBusyEntries, to.heapBusyEntries)) + " blocks), committed private " +
           Signed(delta(from.committedPrivate, to.committedPrivate) / 1024) + " KiB, handle slot " +
           Signed(delta(from.handleSlot, to.handleSlot)) + ", TLS slot " + Signed(delta(from.tlsSlot, to.tlsSlot));
}
