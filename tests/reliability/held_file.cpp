/*
 * Runs file_holder.exe as a child process and steers it through two pipes. Hold starts it and
 * reads its one-byte answer; Release closes the pipe to its standard input, at whose end it exits.
 * The members keep the process and the write end between the two calls, so a Hold that fails
 * halfway is still cleaned up by Release or the destructor.
 */
#include "held_file.h"

namespace {

constexpr DWORD WAIT_FOR_HOLDER_MS = 20000;

std::string FolderOfThisProgram()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut short.
    if (length == 0 || length == MAX_PATH)
        return "";
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of("\\/") + 1);
}

std::string Failure(const char* what)
{
    return std::string(what) + " failed with error " + std::to_string(GetLastError());
}

}  // namespace

FileHeldElsewhere::~FileHeldElsewhere()
{
    Release();
}

std::string FileHeldElsewhere::Hold(const std::string& path, HolderSharing sharing, HolderAccess access)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE inputRead, inputWrite, outputRead, outputWrite;
    if (!CreatePipe(&inputRead, &inputWrite, &inherit, 0))
        return Failure("CreatePipe");
    UniqueHandle childInput(inputRead);
    input_ = UniqueHandle(inputWrite);
    if (!CreatePipe(&outputRead, &outputWrite, &inherit, 0))
        return Failure("CreatePipe");
    UniqueHandle output(outputRead), childOutput(outputWrite);
    // Both pipes were made inheritable, but this process's ends must not be: a child with its own
    // copy of the input's write end would not see that input close, and Release would wait out its
    // 20 seconds.
    SetHandleInformation(input_.Get(), HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output.Get(), HANDLE_FLAG_INHERIT, 0);

    std::string program = FolderOfThisProgram() + "file_holder.exe";
    std::string command = "\"" + program + "\" \"" + path + "\" " +
                          (sharing == HolderSharing::None ? "none" : "readwrite") +
                          (access == HolderAccess::Write ? " write" : "");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput.Get();
    startup.hStdOutput = childOutput.Get();
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &started))
        return Failure("CreateProcess of file_holder.exe");
    process_ = UniqueHandle(started.hProcess);
    CloseHandle(started.hThread);
    // The child has its own copies. If childOutput stayed open here, PeekNamedPipe would not fail
    // when the child ended early, and the loop would run until its time is up.
    childInput.Reset();
    childOutput.Reset();

    // Its one-byte answer, or its end, within the time allowed.
    DWORD start = GetTickCount();
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(output.Get(), nullptr, 0, nullptr, &available, nullptr))
            return "file_holder.exe ended without an answer";
        if (available > 0)
            break;
        // Unsigned subtraction stays right when the tick count wraps round to zero.
        if (GetTickCount() - start > WAIT_FOR_HOLDER_MS)
            return "file_holder.exe gave no answer in time";
        Sleep(10);
    }
    char answer = 0;
    DWORD got = 0;
    if (!ReadFile(output.Get(), &answer, 1, &got, nullptr) || got != 1)
        return Failure("reading file_holder.exe's answer");
    if (answer != '1')
        return "file_holder.exe could not open " + path;
    return "";
}

bool FileHeldElsewhere::Release()
{
    input_.Reset();
    if (!process_.Valid())
        return true;
    bool ended = WaitForSingleObject(process_.Get(), WAIT_FOR_HOLDER_MS) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process_.Get(), 1);
    process_.Reset();
    return ended;
}
