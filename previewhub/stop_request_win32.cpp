#include "stop_request.h"

#include "console_lines.h"
#include "console_log.h"

#include <windows.h>

#include <atomic>
#include <string_view>
#include <thread>

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<bool> statsRequested{false};
HANDLE stoppedEvent = nullptr;

BOOL WINAPI OnConsoleControl(DWORD event)
{
    if (!stopRequested.exchange(true))
        HubLog(ConsoleLog(), "%s", event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? "Ctrl+C" : "console closing");
    // For a closing console Windows ends the process when this returns:
    // give the main thread time to unload the plug-in first.
    if (event == CTRL_CLOSE_EVENT && stoppedEvent != nullptr)
        WaitForSingleObject(stoppedEvent, 10000);
    return TRUE;
}

void WatchStandardInput()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char buffer[256];
    DWORD got = 0;
    ConsoleLines lines;
    while (input != nullptr && input != INVALID_HANDLE_VALUE && ReadFile(input, buffer, sizeof buffer, &got, nullptr) &&
           got > 0) {
        if (TakeConsoleBytes(lines, std::string_view(buffer, got)) > 0)
            statsRequested = true;
    }
    if (!stopRequested.exchange(true))
        HubLog(ConsoleLog(), "end of standard input");
}

}  // namespace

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
