// When the hub is to stop: Ctrl+C (or the console closing), or the end of
// its standard input.
#pragma once

// Installs the console handler and starts watching standard input.
void WatchForStopRequest();
bool StopRequested();
// Tells a waiting console handler that shutdown is complete.
void ReportStopped();
