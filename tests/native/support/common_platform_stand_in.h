// What the native stand-in of common_platform.h (common_platform_stand_in.cpp)
// keeps: standard output and error in memory, and the console the program
// is told it has.
#pragma once

#include <string>

// Everything written to standard output and error since the last clear.
std::string& NativeOutput();
std::string& NativeError();

struct StandInConsole {
    bool alone = false;             // AloneInConsole
    bool inputFromConsole = false;  // InputFromConsole
    int linesWaitedFor = 0;         // calls of WaitForLineOfInput
};
StandInConsole& StandInConsoleState();
