// How many lines the hub logged in the native builds (support/native_hub_log.cpp).
#pragma once

#include <cstddef>

extern std::size_t loggedLines;
