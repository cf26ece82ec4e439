#include "heap_usage.h"

#include <windows.h>

HeapFigures MeasureHeaps()
{
    // On the stack: an allocation of the walk itself would be counted.
    HANDLE heaps[256];
    DWORD count = GetProcessHeaps(256, heaps);
    HeapFigures figures;
    if (count > 256) {
        figures.unwalked = static_cast<int>(count - 256);
        count = 256;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapLock(heaps[i])) {
            ++figures.unwalked;
            continue;
        }
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                figures.bytes += entry.cbData;
                ++figures.blocks;
            }
        }
        // The walk ends with ERROR_NO_MORE_ITEMS; anything else cut it short.
        if (GetLastError() != ERROR_NO_MORE_ITEMS)
            ++figures.unwalked;
        else
            ++figures.heaps;
        HeapUnlock(heaps[i]);
    }
    return figures;
}
