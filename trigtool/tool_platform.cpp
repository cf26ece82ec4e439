#include "tool_platform.h"

#include "ansi_text.h"
#include "win32_handles.h"
#include "write_texts.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <new>

namespace {

std::string WithError(const std::string& what, const std::string& shown)
{
    return what + " " + shown + " (error " + std::to_string(GetLastError()) + ")";
}

// The device Windows opens for path ("NUL"), as its full path names it.
std::string DeviceName(const wchar_t* path)
{
    wchar_t full[MAX_PATH];
    DWORD length = GetFullPathNameW(path, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH || std::wcsncmp(full, L"\\\\.\\", 4) != 0)
        return "of that name";
    std::string device = EntryNameText(full + 4);
    for (char& c : device)  // "NUL" as Windows' documents spell it
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return device;
}

// The text a call that takes a buffer and gives the length needed makes.
template <typename Call>
std::wstring Grown(Call call)
{
    DWORD size = call(nullptr, 0);
    if (size == 0)
        return L"";
    std::wstring text(size, L'\0');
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
    if (utf8.empty() || utf8.size() > static_cast<std::size_t>(INT_MAX) || size > static_cast<std::size_t>(INT_MAX))
        return 0;
    int made = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), out,
                                   static_cast<int>(size));
    return made > 0 ? static_cast<std::size_t>(made) : 0;
}

bool ReadWholeFile(const wchar_t* path, const std::string& shown, FileBytes& bytes, std::string& error)
{
    UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) {
        error = WithError("cannot open", shown);
        return false;
    }
    // "nul.txt" opens the device NUL, which reads as empty.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        error = DeviceTextFileText(shown, DeviceName(path));
        return false;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) {
        error = WithError("cannot read", shown);
        return false;
    }
    auto total = static_cast<unsigned long long>(size.QuadPart);
    if (total > LARGEST_TEXT_FILE) {
        error = TooLargeText(shown, total) + " (it takes " + std::to_string(LARGEST_TEXT_FILE >> 20) + " MB at most)";
        return false;
    }
    bytes.data.reset(new (std::nothrow) char[static_cast<std::size_t>(total) + 1]);
    if (!bytes.data) {
        error = TooLargeText(shown, total);
        return false;
    }
    std::size_t held = 0;
    while (held < total) {
        DWORD wanted = static_cast<DWORD>(std::min<unsigned long long>(total - held, 1u << 24));
        DWORD got = 0;
        if (!ReadFile(file.Get(), bytes.data.get() + held, wanted, &got, nullptr)) {
            error = WithError("cannot read", shown);
            return false;
        }
        if (got == 0)
            break;  // it shrank while read: what is there
        held += got;
    }
    bytes.size = held;
    return true;
}
