// One client of a load run, on a thread of its own: the raw client helpers
// driven by a ClientPlan, checking every byte the hub sends it.
#pragma once

#include "load_plan.h"

#include <cstdint>
#include <latch>
#include <string>
#include <vector>

// Where the clients of a wave wait for each other, so that their commands
// go out at once and the hub can be measured with all of them connected.
struct WaveGates {
    explicit WaveGates(std::ptrdiff_t clients) : loggedIn(clients), done(clients), leave(1) {}
    std::latch loggedIn;  // every client has logged in, or dropped, or waits to drop
    std::latch done;      // every client has checked its replies, or has dropped
    std::latch leave;     // opened by the test once it has measured the hub
};

// Runs the plan against the hub on port. Every client passes both of its
// gates, whatever happens. Empty when everything the hub sent was as
// expected, else what went wrong.
std::string RunLoadClient(const ClientPlan& plan, const std::vector<LoadTrigger>& triggers, uint16_t port,
                          WaveGates& gates);
