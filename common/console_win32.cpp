#include "common_platform.h"

#include "whole_characters.h"

#include <windows.h>

#include <cstdio>
#include <mutex>

namespace {

struct StreamTarget {
    std::FILE* file = nullptr;
    HANDLE console = nullptr;  // null when redirected
};

HANDLE ConsoleBehind(DWORD standardHandle)
{
    HANDLE handle = GetStdHandle(standardHandle);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode))
        return nullptr;
    return handle;
}

StreamTarget& Target(StandardStream stream)
{
    // Looked up once: the stream does not change while the program runs.
    static StreamTarget output{stdout, ConsoleBehind(STD_OUTPUT_HANDLE)};
    static StreamTarget error{stderr, ConsoleBehind(STD_ERROR_HANDLE)};
    return stream == StandardStream::Output ? output : error;
}

bool IsLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != 0;
}

// On the stack, piece by piece: the preview hub also writes when it has run
// out of memory.
bool WriteToConsole(HANDLE console, std::string_view text)
{
    constexpr std::size_t PIECE = 1024;
    wchar_t wide[PIECE];
    while (!text.empty()) {
        std::size_t bytes = WholeCharacters(text, PIECE, CodePageBytes{GetACP() == CP_UTF8, IsLeadByte});
        if (bytes == 0)
            bytes = 1;
        const int length =
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(bytes), wide, static_cast<int>(PIECE));
        if (length <= 0)
            return false;
        for (int done = 0; done < length;) {
            DWORD written = 0;
            if (!WriteConsoleW(console, wide + done, static_cast<DWORD>(length - done), &written, nullptr) ||
                written == 0)
                return false;
            done += static_cast<int>(written);
        }
        text.remove_prefix(bytes);
    }
    return true;
}

std::mutex& ConsoleWriting()
{
    static std::mutex writing;
    return writing;
}

}  // namespace

bool WriteStandardText(StandardStream stream, std::string_view text)
{
    StreamTarget& target = Target(stream);
    if (target.console == nullptr)
        return std::fwrite(text.data(), 1, text.size(), target.file) == text.size();
    std::lock_guard<std::mutex> hold(ConsoleWriting());
    // Anything written through the C library before goes first.
    (void)std::fflush(target.file);
    return WriteToConsole(target.console, text);
}

std::size_t ConsoleColumns(StandardStream stream)
{
    StreamTarget& target = Target(stream);
    if (target.console == nullptr)
        return 0;
    // The window's size needs read access, which a standard error handle
    // may lack (Wine's has none): the console's own output handle has it.
    CONSOLE_SCREEN_BUFFER_INFO info;
    bool known = GetConsoleScreenBufferInfo(target.console, &info);
    if (!known) {
        HANDLE window = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (window != INVALID_HANDLE_VALUE) {
            known = GetConsoleScreenBufferInfo(window, &info);
            CloseHandle(window);
        }
    }
    if (!known || info.srWindow.Right < info.srWindow.Left)
        return 0;
    return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left) + 1;
}

bool AloneInConsole()
{
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}

bool InputFromConsole()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    return input != nullptr && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode);
}

void WaitForLineOfInput()
{
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    // A line read whole, or key by key where line input is off.
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i)
            if (buffer[i] == '\r' || buffer[i] == '\n')
                return;
    }
}
