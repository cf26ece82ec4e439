// The hub's log lines kept for a session test to read.
#pragma once

#include "hub_state.h"

#include <string>
#include <string_view>
#include <vector>

inline void KeepLine(void* context, std::string_view line)
{
    static_cast<std::vector<std::string>*>(context)->emplace_back(line);
}

// From now on every line the hub logs is appended to lines.
inline void KeepLog(HubState& hub, std::vector<std::string>& lines)
{
    hub.log.write = KeepLine;
    hub.log.context = &lines;
}
