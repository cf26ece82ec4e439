// tool_platform.h natively: paths answered from the folders in memory
// (triggerfolder_platform_stand_in.h) as if the current folder were C:\hub\ and the tool lay
// in C:\tools\, 8-bit text read as Latin-1, strict UTF-8, and text files
// read from MemoryFolder().
#include "tool_platform.h"

#include "memory_file.h"
#include "triggerfolder_platform_stand_in.h"

#include <algorithm>
#include <cstring>

namespace {

std::wstring WithSeparator(std::wstring path)
{
    if (path.empty() || (path.back() != L'\\' && path.back() != L'/'))
        path += L'\\';
    return path;
}

}  // namespace

PathKind KindOfPath(const wchar_t* path)
{
    std::wstring folder = WithSeparator(path);
    if (MemoryListings().count(folder) != 0 || MemoryListings().count(L".\\" + folder) != 0 || folder == L".\\")
        return PathKind::Folder;
    return MemoryFolder().count(Latin1(path)) != 0 ? PathKind::File : PathKind::Missing;
}

std::wstring FullPath(const wchar_t* path)
{
    std::wstring_view rest(path);
    if (rest.substr(0, 2) == L".\\")
        rest.remove_prefix(2);
    if (rest == L".")
        rest = L"";
    if (rest.substr(0, 3) == L"nul")  // a device, whatever follows
        return L"\\\\.\\nul";
    return L"C:\\hub\\" + std::wstring(rest);
}

std::wstring ShortPath(const wchar_t*)
{
    return L"";
}

std::wstring ToolPath()
{
    return L"C:\\tools\\trigtool.exe";
}

bool WideFromEightBit(std::string_view eightBit, std::wstring& wide)
{
    wide.clear();
    for (char byte : eightBit)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(byte));
    return true;
}

// Strict UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF),
// in UTF-16 units as Windows makes them.
std::size_t WideFromUtf8(std::string_view utf8, wchar_t* out, std::size_t size)
{
    std::size_t made = 0;
    auto put = [&](unsigned unit) {
        if (out && made < size)
            out[made] = static_cast<wchar_t>(unit);
        ++made;
    };
    for (std::size_t at = 0; at < utf8.size();) {
        unsigned char lead = static_cast<unsigned char>(utf8[at]);
        std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
        if (length == 0 || at + length > utf8.size())
            return 0;
        unsigned point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            unsigned char next = static_cast<unsigned char>(utf8[at + i]);
            if ((next & 0xC0) != 0x80)
                return 0;
            point = (point << 6) | (next & 0x3F);
        }
        bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
        if (overlong || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000))
            return 0;
        if (point >= 0x10000) {
            put(0xD800 + ((point - 0x10000) >> 10));
            put(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            put(point);
        }
        at += length;
    }
    return made;
}

namespace {

// A file of MemoryFolder() being read: what is left of it.
struct MemoryTextFile {
    std::string_view rest;
    bool device;
};
MemoryTextFile openText;  // trigtool reads one text file at a time

}  // namespace

void* OpenFileForReading(const wchar_t* path, uint32_t& error)
{
    auto found = MemoryFolder().find(Latin1(path));
    if (found == MemoryFolder().end()) {
        error = 2;  // ERROR_FILE_NOT_FOUND
        return nullptr;
    }
    openText = {found->second, Latin1(path).rfind("nul", 0) == 0};
    return &openText;
}

bool OpenedFileOnDisk(void* file)
{
    return !static_cast<MemoryTextFile*>(file)->device;
}

bool OpenedFileSize(void* file, unsigned long long& size, uint32_t&)
{
    size = static_cast<MemoryTextFile*>(file)->rest.size();
    return true;
}

bool ReadOpenedFile(void* opened, char* buffer, uint32_t wanted, uint32_t& got, uint32_t&)
{
    MemoryTextFile& file = *static_cast<MemoryTextFile*>(opened);
    got = static_cast<uint32_t>(std::min<std::size_t>(wanted, file.rest.size()));
    std::memcpy(buffer, file.rest.data(), got);
    file.rest.remove_prefix(got);
    return true;
}

void CloseOpenedFile(void* file)
{
    *static_cast<MemoryTextFile*>(file) = MemoryTextFile{};
}
