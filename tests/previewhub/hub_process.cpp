/*
 * Runs a hub program as a child process on two pipes and lets a test follow its log.
 * StartHubProgram makes the pipes, starts the child and then a thread in ReadLog, which appends
 * the output to the log under the mutex and signals each growth. The waiting functions sleep on
 * that signal. Closing the input asks the hub to stop, and the reader can be joined once the
 * output pipe has no writer left.
 */
#include "hub_process.h"

#include <chrono>

std::string WindowsPath(std::string_view unixPath)
{
    std::string path = "Z:";
    for (char c : unixPath)
        path += c == '/' ? '\\' : c;
    return path;
}

namespace {

void ReadLog(HubProcess* hub)
{
    char buffer[4096];
    DWORD got = 0;
    // ReadFile blocks while the hub is quiet, so the lock is taken only after it returns; it fails
    // once the last write end is closed.
    while (ReadFile(hub->output.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::lock_guard lock(hub->mutex);
        hub->log.append(buffer, got);
        hub->grown.notify_all();
    }
    // Wakes waiters whose text can no longer come, so they need not sit out their time-out.
    std::lock_guard lock(hub->mutex);
    hub->outputEnded = true;
    hub->grown.notify_all();
}

std::string Quoted(const std::string& argument)
{
    std::string quoted(1, '"');
    quoted += argument;
    quoted += '"';
    return quoted;
}

}  // namespace

HubProcess::~HubProcess()
{
    // A wait of 0 ms only asks whether the process still runs. It must end before the join below,
    // since its write end keeps ReadLog reading.
    if (process.Valid() && WaitForSingleObject(process.Get(), 0) == WAIT_TIMEOUT)
        TerminateProcess(process.Get(), 99);
    if (process.Valid())
        WaitForSingleObject(process.Get(), 5000);
    input.Reset();
    if (reader.joinable())
        reader.join();
}

bool StartHub(HubProcess& hub, const std::vector<std::string>& arguments, const std::string& folder)
{
    return StartHubProgram(hub, PREVIEWHUB_EXE, arguments, folder);
}

bool StartHubProgram(HubProcess& hub, std::string_view program, const std::vector<std::string>& arguments,
                     const std::string& folder)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
    if (!CreatePipe(&inputRead, &inputWrite, &inherit, 0))
        return false;
    UniqueHandle childInput(inputRead);
    hub.input = UniqueHandle(inputWrite);
    if (!CreatePipe(&outputRead, &outputWrite, &inherit, 0))
        return false;
    // This process's copy of the write end is held only until the function returns; kept longer,
    // it would stop ReadLog from seeing the end of the output.
    UniqueHandle childOutput(outputWrite);
    hub.output = UniqueHandle(outputRead);
    // Our ends stay ours: the hub must see its input end when we close it.
    SetHandleInformation(hub.input.Get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(hub.output.Get(), HANDLE_FLAG_INHERIT, 0);

    std::string commandLine = Quoted(WindowsPath(program));
    for (const std::string& argument : arguments) {
        commandLine += ' ';
        commandLine += Quoted(argument);
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.Get();
    startup.hStdOutput = childOutput.Get();
    startup.hStdError = childOutput.Get();
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup,
                        &started))
        return false;
    CloseHandle(started.hThread);
    hub.process = UniqueHandle(started.hProcess);
    // The thread keeps the address of hub, so hub must stay in place until the reader is joined.
    hub.reader = std::thread(ReadLog, &hub);
    return true;
}

bool WaitForLog(HubProcess& hub, std::string_view text, DWORD timeoutMs, std::size_t from)
{
    std::unique_lock lock(hub.mutex);
    // The end of the output also ends the wait, so the text is searched for once more to tell the
    // two apart.
    return hub.grown.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return hub.log.find(text, from) != std::string::npos || hub.outputEnded;
    }) && hub.log.find(text, from) != std::string::npos;
}

std::string HubLogText(HubProcess& hub)
{
    std::lock_guard lock(hub.mutex);
    return hub.log;
}

uint16_t WaitForListeningPort(HubProcess& hub, DWORD timeoutMs)
{
    constexpr std::string_view mark = "listening on dchub://127.0.0.1:";
    if (!WaitForLog(hub, mark, timeoutMs))
        return 0;
    std::string log = HubLogText(hub);
    // stoul stops at the first non-digit: "4111" followed by a line break gives 4111.
    return static_cast<uint16_t>(std::stoul(log.substr(log.find(mark) + mark.size())));
}

bool SendConsoleLine(HubProcess& hub, std::string_view line)
{
    std::string bytes(line);
    bytes += "\r\n";
    DWORD written = 0;
    return WriteFile(hub.input.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

int WaitForHubExit(HubProcess& hub, DWORD timeoutMs)
{
    if (WaitForSingleObject(hub.process.Get(), timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(hub.process.Get(), &code);
    // Joining first means the log is complete when the caller reads it after the exit.
    if (hub.reader.joinable())
        hub.reader.join();
    return static_cast<int>(code);
}

int StopHub(HubProcess& hub, DWORD timeoutMs)
{
    hub.input.Reset();
    int code = WaitForHubExit(hub, timeoutMs);
    // The result stays -1 after the kill, and the reader is left to the destructor.
    if (code == -1)
        TerminateProcess(hub.process.Get(), 99);
    return code;
}
