// The platform's answers to the listing's steps (trigger_folder.cpp): the
// folder listed in UTF-16, names spelt in the ANSI code page, paths resolved
// and opened, the plug-in's folder made.
#include "trigger_folder_listing.h"

#include "file_attributes.h"
#include "triggerfolder_platform.h"
#include "win32_handles.h"

#include <cwchar>

static_assert(PLATFORM_PATH_SIZE == MAX_PATH && ATTRIBUTE_FOLDER == FILE_ATTRIBUTE_DIRECTORY);
static_assert(LISTING_FILE_NOT_FOUND == ERROR_FILE_NOT_FOUND && LISTING_NO_MORE_FILES == ERROR_NO_MORE_FILES &&
              LISTING_INVALID_NAME == ERROR_INVALID_NAME);

namespace {

constexpr std::size_t WIDE_FOLDER_SIZE = TRIGGER_FOLDER_MAX_LENGTH + 3;

void CopyFound(const WIN32_FIND_DATAW& data, FoundEntry& found)
{
    std::wmemcpy(found.name, data.cFileName, MAX_PATH);
    std::wmemcpy(found.shortName, data.cAlternateFileName, 14);
    found.attributes = data.dwFileAttributes;
    found.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

struct FileIdentity {
    DWORD volume, indexHigh, indexLow;
};

// Opened for no access and with full sharing, so that neither a program
// holding the file nor this look changes what the reader can do.
bool IdentityOf(HANDLE file, FileIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file, &info))
        return false;
    identity = FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

TriggerFindNextFunction triggerFindNext = FindNextFileW;

void* OpenFolderListing(const wchar_t* pattern, FoundEntry& found, uint32_t& error)
{
    WIN32_FIND_DATAW data;
    HANDLE listing = FindFirstFileW(pattern, &data);
    if (listing == INVALID_HANDLE_VALUE) {
        error = GetLastError();
        return nullptr;
    }
    CopyFound(data, found);
    return listing;
}

bool NextFolderEntry(void* listing, FoundEntry& found, uint32_t& error)
{
    WIN32_FIND_DATAW data;
    if (!triggerFindNext(listing, &data)) {
        error = GetLastError();
        return false;
    }
    CopyFound(data, found);
    return true;
}

void CloseFolderListing(void* listing)
{
    FindClose(listing);
}

// The text in the 8-bit code page, only when that spelling is exact: it
// reads back as the same text, so it opens this file and no other.
bool SpellPathExactly(const wchar_t* text, char* eightBit, int size)
{
    wchar_t back[WIDE_FOLDER_SIZE];
    int length = WideCharToMultiByte(CP_ACP, 0, text, -1, eightBit, size, nullptr, nullptr);
    return length != 0 && MultiByteToWideChar(CP_ACP, 0, eightBit, -1, back, WIDE_FOLDER_SIZE) != 0 &&
           std::wcscmp(back, text) == 0;
}

std::size_t ResolvedPathLength(const wchar_t* path)
{
    DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    return needed == 0 ? 0 : needed - 1;
}

bool OpensTheEntry(const char* eightBitPath, const wchar_t* widePath)
{
    UniqueHandle bySpelling(
        CreateFileA(eightBitPath, 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!bySpelling.Valid())
        return false;
    // The entry itself by its whole resolved name, which the long form of
    // the path takes at any length.
    wchar_t full[4 + 2 * (WIDE_FOLDER_SIZE + MAX_PATH)] = L"\\\\?\\";
    constexpr DWORD room = sizeof full / sizeof full[0] - 4;
    DWORD length = GetFullPathNameW(widePath, room, full + 4, nullptr);
    if (length == 0 || length >= room)
        return false;
    // A network path ("\\server\share\...") is opened as it resolves.
    const wchar_t* entryPath = full[4] == L'\\' ? full + 4 : full;
    UniqueHandle byName(
        CreateFileW(entryPath, 0, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    FileIdentity spelt, named;
    return byName.Valid() && IdentityOf(bySpelling.Get(), spelt) && IdentityOf(byName.Get(), named) &&
           spelt.volume == named.volume && spelt.indexHigh == named.indexHigh && spelt.indexLow == named.indexLow;
}

bool SameEntryName(const wchar_t* name, const wchar_t* other, int length)
{
    return CompareStringOrdinal(name, -1, other, length, TRUE) == CSTR_EQUAL;
}

bool PathExists(const wchar_t* path)
{
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool MakeFolder(const wchar_t* path)
{
    return CreateDirectoryW(path, nullptr) != 0;
}
