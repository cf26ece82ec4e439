// Runs another program of the build beside the test program, in the
// current directory, and catches what it writes and its exit code.
#pragma once

#include <windows.h>

#include <string>

struct ProgramRun {
    bool finished = false;  // started and ended within the time given
    DWORD exitCode = 0;
    std::string out;  // standard output, CR LF turned into LF
    std::string err;  // standard error, likewise
};

// The path of name in the test program's own folder.
std::wstring BesideThisProgram(const wchar_t* name);

// One argument quoted for a Windows command line, so that the program's
// argv gets it back unchanged.
std::wstring QuotedArgument(const std::wstring& argument);

// program, then the arguments as a command-line tail (each quoted). With
// standardOutput given (inheritable), the program writes there instead and
// out stays empty.
ProgramRun RunProgram(const std::wstring& program, const std::wstring& arguments, DWORD timeoutMilliseconds = 60000,
                      HANDLE standardOutput = nullptr);
