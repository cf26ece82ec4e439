/*
 * Sums the sizes of the allocated blocks in the process's heaps, each locked while it is walked;
 * one that cannot be locked adds nothing.
 */
#include "heap_usage.h"

#include <windows.h>

std::size_t HeapBytesInUse()
{
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps(256, heaps);
    if (count > 256)
        count = 256;  // more heaps than a program of ours ever makes
    std::size_t total = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapLock(heaps[i]))
            continue;
        // With lpData null, HeapWalk starts at the first entry.
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}
