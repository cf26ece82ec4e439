// What the hub tells its operator on the console line "stats": how many
// clients it holds and how much heap memory is in use.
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
// entries under the walk.
HeapFigures MeasureHeaps();

// Logs one "stats:" line with the client count and MeasureHeaps().
void LogHubStats();
