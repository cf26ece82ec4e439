// What the operator asks of the hub on its console: to stop (Ctrl+C, the
// console closing, or the end of its standard input), or, with the line
// "stats" on standard input, to report its figures.
#pragma once

// Installs the console handler and starts watching standard input.
void WatchForStopRequest();
bool StopRequested();
// True when a "stats" line has been read since the last call.
bool TakeStatsRequest();
// Tells a waiting console handler that shutdown is complete.
void ReportStopped();
