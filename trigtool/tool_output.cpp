#include "trigtool.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

// A script that reads the output (a full disk, a closed pipe) must not take
// a cut listing for a whole one.
bool outputFailed = false;

}  // namespace

void Print(std::string_view text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        outputFailed = true;
}

bool OutputComplete()
{
    return std::fflush(stdout) == 0 && !outputFailed;
}

// Standard error is where failures are told: a failure to write there has
// nowhere left to go.
void Fail(std::string_view text)
{
    (void)std::fputs("trigtool: ", stderr);
    (void)std::fwrite(text.data(), 1, text.size(), stderr);
    (void)std::fputc('\n', stderr);
}

int FailUsage(std::string_view text)
{
    Fail(text);
    (void)std::fputs(TOOL_USAGE_TEXT, stderr);
    return TOOL_USAGE;
}

bool EightBitArgument(const wchar_t* argument, std::string& eightBit)
{
    eightBit.clear();
    if (*argument == L'\0')
        return true;
    int size = WideCharToMultiByte(CP_ACP, 0, argument, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return false;
    eightBit.resize(static_cast<std::size_t>(size));
    if (WideCharToMultiByte(CP_ACP, 0, argument, -1, eightBit.data(), size, nullptr, nullptr) != size)
        return false;
    int wideSize = MultiByteToWideChar(CP_ACP, 0, eightBit.c_str(), -1, nullptr, 0);
    if (wideSize <= 0)
        return false;
    std::vector<wchar_t> back(static_cast<std::size_t>(wideSize));
    if (MultiByteToWideChar(CP_ACP, 0, eightBit.c_str(), -1, back.data(), wideSize) != wideSize ||
        std::wcscmp(back.data(), argument) != 0)
        return false;
    eightBit.resize(static_cast<std::size_t>(size) - 1);
    return true;
}
