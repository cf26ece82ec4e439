/*
 * Starts a child program with its output going to temporary files, waits for it up to a time
 * limit, and reads the files back into a ProgramRun. finished stays false when the files could not
 * be made, the program did not start or its time ran out, so exitCode means something only when
 * finished is true.
 */
#include "program_run.h"

#include "scratch_directory.h"
#include "win32_handles.h"

#include <atomic>

namespace {

std::string WithoutCarriageReturns(const std::string& text)
{
    std::string plain;
    plain.reserve(text.size());
    // A CR goes only when an LF follows it: "a\r\nb\r" becomes "a\nb\r".
    for (std::size_t at = 0; at < text.size(); ++at)
        if (!(text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n'))
            plain += text[at];
    return plain;
}

// A file the child writes into: files, unlike pipes, never make it wait
// for the reader.
UniqueHandle InheritableFile(const std::string& path)
{
    // TRUE makes the handle inheritable; without it the child could not write through it.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return UniqueHandle(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_TEMPORARY, nullptr));
}

}  // namespace

std::wstring BesideThisProgram(const wchar_t* name)
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut short.
    if (length == 0 || length == MAX_PATH)
        return L"";
    std::wstring folder(path, length);
    // The + 1 keeps the separator. Without any separator npos + 1 wraps to 0, and the name stands
    // alone.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + name;
}

std::wstring QuotedArgument(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        // Backslashes are held back until the next character is known, as they are special only
        // before a quote: the one in a\b stays one, but one before a quote becomes three, the last
        // of them escaping the quote.
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // These stand before the closing quote, so they are doubled as well; otherwise an argument
    // ending in a backslash would escape that quote and run into the next argument.
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

ProgramRun RunProgram(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMilliseconds,
                      HANDLE standardOutput)
{
    static std::atomic<unsigned> counter{0};
    ProgramRun run;
    char temp[MAX_PATH];
    if (!GetTempPathA(MAX_PATH, temp))
        return run;
    std::string stem =
        std::string(temp) + "program-run-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(counter++);
    std::string outPath = stem + ".out", errPath = stem + ".err";
    {
        UniqueHandle out = InheritableFile(outPath);
        UniqueHandle err = InheritableFile(errPath);
        if (!out.Valid() || !err.Valid())
            return run;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = standardOutput ? standardOutput : out.Get();
        startup.hStdError = err.Get();
        // Kept in a variable of its own because CreateProcessW may write into the command line it
        // is given.
        std::wstring commandLine = QuotedArgument(program) + L" " + arguments;
        PROCESS_INFORMATION process{};
        if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                           &process)) {
            UniqueHandle processHandle(process.hProcess);
            UniqueHandle threadHandle(process.hThread);
            if (WaitForSingleObject(process.hProcess, timeoutMilliseconds) == WAIT_OBJECT_0 &&
                GetExitCodeProcess(process.hProcess, &run.exitCode))
                run.finished = true;
            else
                TerminateProcess(process.hProcess, 1);
        }
    }
    // The block above has closed this process's writing handles by now. ReadBytesFromFile shares
    // the file for reading only, so its open would fail while one was still open.
    ReadBytesFromFile(outPath, run.out);
    ReadBytesFromFile(errPath, run.err);
    DeleteFileA(outPath.c_str());
    DeleteFileA(errPath.c_str());
    run.out = WithoutCarriageReturns(run.out);
    run.err = WithoutCarriageReturns(run.err);
    return run;
}
