#include "stop_request.h"

#include "hub_log.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <string_view>
#include <thread>

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<bool> statsRequested{false};
HANDLE stoppedEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (!stopRequested.exchange(true))
        HubLog(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? "Ctrl+C" : "console closing");
    // For a closing console Windows ends the process when this returns:
    // give the main thread time to unload the plug-in first.
    if (event == CTRL_CLOSE_EVENT && stoppedEvent != nullptr)
        WaitForSingleObject(stoppedEvent, 10000);
    return TRUE;
}

// The operator's lines; only "stats" means anything.
void TakeInputLine(std::string_view line)
{
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    if (line == "stats")
        statsRequested = true;
}

void WatchStandardInput()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD got = 0;
    // A fixed buffer: a line longer than it is no command and is skipped.
    char line[64];
    std::size_t length = 0;
    bool overlong = false;
    while (input != nullptr && input != INVALID_HANDLE_VALUE && ReadFile(input, buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
        for (DWORD i = 0; i < got; ++i) {
            if (buffer[i] == '\n') {
                if (!overlong)
                    TakeInputLine(std::string_view(line, length));
                length = 0;
                overlong = false;
            } else if (length < sizeof line) {
                line[length++] = buffer[i];
            } else {
                overlong = true;
            }
        }
    }
    if (!stopRequested.exchange(true))
        HubLog("end of standard input");
}

} // namespace

void WatchForStopRequest()
{
    stoppedEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    // Blocks in ReadFile for the hub's whole life; never joined.
    std::thread(WatchStandardInput).detach();
}

bool StopRequested()
{
    return stopRequested;
}

bool TakeStatsRequest()
{
    return statsRequested.exchange(false);
}

void ReportStopped()
{
    if (stoppedEvent != nullptr)
        SetEvent(stoppedEvent);
}
