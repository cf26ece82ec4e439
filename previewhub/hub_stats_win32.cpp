/*
 * Logs the client count beside heap figures measured just before; clients already gone but not yet
 * removed from the list are counted too.
 */
#include "hub_stats.h"

#include "heap_usage.h"
#include "hub_log.h"
#include "hub_state.h"

void LogHubStats(const HubState& hub)
{
    const auto clients = static_cast<unsigned>(hub.clients.size());
    HeapFigures heap = MeasureHeaps();
    HubLog(hub.log, "stats: %u client(s); heap in use: %lu bytes in %lu blocks (%d heap(s) walked, %d not)", clients,
           static_cast<unsigned long>(heap.bytes), static_cast<unsigned long>(heap.blocks), heap.heaps, heap.unwalked);
}
