/*
 * Wraps the Win32 calls for paths, code page conversion and file reading, so that callers meet
 * plain types, and failure as an empty string, 0, false or null. A file goes through
 * OpenFileForReading, then the type, size and read calls on its handle, and last CloseOpenedFile:
 * the caller owns the handle.
 */
#include "tool_platform.h"

#include "win32_handles.h"

#include <climits>

namespace {

// The text a call that takes a buffer and gives the length needed makes.
template <typename Call>
std::wstring Grown(Call call)
{
    DWORD size = call(nullptr, 0);
    if (size == 0)
        return L"";
    std::wstring text(size, L'\0');
    // The first call counts the terminator, a second that fits does not: for "C:\a" 5, then 4. A
    // length not below size means the result grew in between (the current folder changed, say),
    // and the text is given up as empty.
    DWORD length = call(text.data(), size);
    if (length == 0 || length >= size)
        return L"";
    text.resize(length);
    return text;
}

}  // namespace

PathKind KindOfPath(const wchar_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return PathKind::Missing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

std::wstring FullPath(const wchar_t* path)
{
    return Grown([path](wchar_t* out, DWORD size) { return GetFullPathNameW(path, size, out, nullptr); });
}

std::wstring ShortPath(const wchar_t* path)
{
    return Grown([path](wchar_t* out, DWORD size) { return GetShortPathNameW(path, out, size); });
}

std::wstring ToolPath()
{
    wchar_t path[MAX_PATH * 4];
    DWORD length = GetModuleFileNameW(nullptr, path, sizeof path / sizeof path[0]);
    if (length == 0 || length >= sizeof path / sizeof path[0])
        return L"";
    return std::wstring(path, length);
}

bool WideFromEightBit(std::string_view eightBit, std::wstring& wide)
{
    wide.clear();
    // MultiByteToWideChar fails on a length of 0, so an empty text is answered here, as a success.
    if (eightBit.empty())
        return true;
    if (eightBit.size() > static_cast<std::size_t>(INT_MAX))
        return false;
    int size = static_cast<int>(eightBit.size());
    int units = MultiByteToWideChar(CP_ACP, 0, eightBit.data(), size, nullptr, 0);
    if (units <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(units));
    return MultiByteToWideChar(CP_ACP, 0, eightBit.data(), size, wide.data(), units) == units;
}

std::size_t WideFromUtf8(std::string_view utf8, wchar_t* out, std::size_t size)
{
    // 0 stands for an empty text as well as for a failed conversion, which callers must tell
    // apart. With size 0 the call below only counts the units needed.
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX) || size > static_cast<std::size_t>(INT_MAX))
        return 0;
    int made = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out,
                                   static_cast<int>(size));
    return made > 0 ? static_cast<std::size_t>(made) : 0;
}

void* OpenFileForReading(const wchar_t* path, uint32_t& error)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // CreateFileW fails with INVALID_HANDLE_VALUE, which is not null: turned into null, it lets
    // callers test the pointer.
    if (file == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return nullptr;
    }
    error = 0;
    return file;
}

bool OpenedFileOnDisk(void* file)
{
    return GetFileType(file) == FILE_TYPE_DISK;
}

bool OpenedFileSize(void* file, unsigned long long& size, uint32_t& error)
{
    LARGE_INTEGER got{};
    bool known = GetFileSizeEx(file, &got) != 0;
    error = known ? 0 : GetLastError();
    size = known ? static_cast<unsigned long long>(got.QuadPart) : 0;
    return known;
}

bool ReadOpenedFile(void* file, char* buffer, uint32_t wanted, uint32_t& got, uint32_t& error)
{
    DWORD read = 0;
    bool ok = ReadFile(file, buffer, wanted, &read, nullptr) != 0;
    got = read;
    error = ok ? 0 : GetLastError();
    return ok;
}

void CloseOpenedFile(void* file)
{
    CloseHandle(file);
}
