// Memory in use, counted by walking every heap of the process: this is what
// works under Wine too, where GetProcessMemoryInfo reports 0 private bytes.
#pragma once

#include <cstddef>

struct HeapFigures {
    std::size_t bytes = 0;   // in busy heap entries
    std::size_t blocks = 0;  // busy heap entries
    int heaps = 0;           // heaps walked
    int unwalked = 0;        // heaps that could not be locked or walked
};

// Walks every heap of the process and sums its busy entries. Each heap is
// locked while it is walked, so another thread's allocation cannot move its
// entries under the walk. Allocates nothing itself.
HeapFigures MeasureHeaps();
