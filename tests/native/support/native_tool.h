// trigtool's platform natively: its output kept in memory, and paths
// answered from the folders in memory (memory_listing.h) as if the current
// folder were C:\hub\ and the tool lay in C:\tools\.
#pragma once

#include <string>

// Everything written to standard output and error since the last clear.
std::string& NativeOutput();
std::string& NativeError();
