// What trigtool asks the platform beyond the trigger folder's and the
// console's calls: what a path names, how it resolves, its short form, the
// tool's own path, 8-bit text in UTF-16, and a text file's bytes. Made by
// Windows in tool_platform_win32.cpp; in the native lane by a stand-in
// (tests/native/support/tool_platform_stand_in.cpp). The verbs themselves are
// plain code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

enum class PathKind { Missing, File, Folder };

// What path names now.
PathKind KindOfPath(const wchar_t* path);

// path resolved against the current folder, at any length; empty when it
// cannot be resolved.
std::wstring FullPath(const wchar_t* path);

// The short form of path; empty when there is none.
std::wstring ShortPath(const wchar_t* path);

// The path of trigtool.exe itself; empty when it is not known.
std::wstring ToolPath();

// 8-bit text of the hub's code page in UTF-16; false when it cannot be
// converted.
bool WideFromEightBit(std::string_view eightBit, std::wstring& wide);

// UTF-8 in UTF-16 units into out (room for size units; none: only
// counted): the units made, 0 for bytes that are not UTF-8.
std::size_t WideFromUtf8(std::string_view utf8, wchar_t* out, std::size_t size);

// A file's bytes, all of them, in a buffer of their own.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

// The largest text file taken. A 32-bit process has 2 GB of address space:
// a block of 1 GB is there at one moment and not at the next, and a text
// read as UTF-16 needs twice its size again. A fixed bound gives the same
// answer every time, well above any text a hub could send.
inline constexpr unsigned long long LARGEST_TEXT_FILE = 256ull << 20;

// A text file read whole: path opened for reading; null, with the
// platform's error, when it cannot be. Closed by CloseOpenedFile.
void* OpenFileForReading(const wchar_t* path, uint32_t& error);
// Whether the opened file is a file on a disk ("nul.txt" opens the device NUL).
bool OpenedFileOnDisk(void* file);
bool OpenedFileSize(void* file, unsigned long long& size, uint32_t& error);
// Up to wanted bytes; got 0 at the end.
bool ReadOpenedFile(void* file, char* buffer, uint32_t wanted, uint32_t& got, uint32_t& error);
void CloseOpenedFile(void* file);
