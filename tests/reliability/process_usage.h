// What the process holds, measured in ways that work under Wine too, where
// GetProcessMemoryInfo reports 0 private bytes and GetProcessHandleCount 0
// handles (both are taken as well, for Windows).
#pragma once

#include <cstddef>
#include <string>

struct ProcessUsage {
    std::size_t heapBusyBytes = 0;  // busy entries of every heap of the process
    std::size_t heapBusyEntries = 0;
    std::size_t heaps = 0;
    std::size_t committedPrivate = 0;  // committed private pages of the address space
    // The slot number of a newly made handle. Windows and Wine give the
    // lowest free slot, so handles that stay open push it up.
    std::size_t handleSlot = 0;
    // The lowest free TLS slot: a process has 1088, and slots that are
    // taken and never freed push it up.
    std::size_t tlsSlot = 0;
    std::size_t handleCount = 0;   // GetProcessHandleCount
    std::size_t privateUsage = 0;  // GetProcessMemoryInfo
};

ProcessUsage MeasureProcessUsage();

// One line of figures, and the growth from one measurement to another.
std::string Figures(const ProcessUsage& usage);
std::string Growth(const ProcessUsage& from, const ProcessUsage& to);
