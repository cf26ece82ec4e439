// The wait that keeps a double-clicked tool's window open after an error.
#pragma once

// For a program that stops with an error in a window of its own: when it is
// alone in its console and reads from it, says "Press Enter to close this
// window." on standard error and waits for Enter or the end of the input.
// Whether it waited; redirected input never waits.
bool WaitForEnterIfAlone();
