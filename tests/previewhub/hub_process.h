// The preview hub run as a child process, as a user would run it: its
// standard input held open by the test (closing it stops the hub) and its
// log read as it is written.
#pragma once

#include "win32_handles.h"

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// "Z:\x\y" for the Unix path "/x/y" (Wine's drive for the root).
std::string WindowsPath(std::string_view unixPath);

struct HubProcess {
    UniqueHandle process;
    UniqueHandle input;   // our end of the hub's standard input
    UniqueHandle output;  // our end of the hub's standard output and error
    std::thread reader;
    std::mutex mutex;
    std::condition_variable grown;
    std::string log;
    bool outputEnded = false;

    HubProcess() = default;
    HubProcess(const HubProcess&) = delete;
    HubProcess& operator=(const HubProcess&) = delete;
    ~HubProcess();
};

// What the hub logs at its end when the plug-in's unload took back all it
// registered.
constexpr std::string_view NOTHING_REGISTERED = "still registered: 0 command(s), 0 help line(s), 0 menu entries";

// Starts the build's PreviewHub.exe with these arguments in that folder.
bool StartHub(HubProcess& hub, const std::vector<std::string>& arguments, const std::string& folder);
// The same with another copy of it, at the Unix path program.
bool StartHubProgram(HubProcess& hub, std::string_view program, const std::vector<std::string>& arguments,
                     const std::string& folder);

// Waits until the log holds text (from position from on); false after timeoutMs.
bool WaitForLog(HubProcess& hub, std::string_view text, DWORD timeoutMs, std::size_t from = 0);
std::string HubLogText(HubProcess& hub);

// The port of "listening on dchub://127.0.0.1:PORT", once it is logged; 0 if never.
uint16_t WaitForListeningPort(HubProcess& hub, DWORD timeoutMs);

// Types a line on the hub's console (its standard input).
bool SendConsoleLine(HubProcess& hub, std::string_view line);

// Closes the hub's input and waits for it to end; its exit code, or -1 when
// it had to be terminated.
int StopHub(HubProcess& hub, DWORD timeoutMs);
// Waits for a hub that ends by itself; its exit code, or -1 on time-out.
int WaitForHubExit(HubProcess& hub, DWORD timeoutMs);
