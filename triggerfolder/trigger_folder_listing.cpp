#include "trigger_folder.h"

#include "win32_handles.h"

#include <cstring>
#include <cwchar>

namespace {

// A name of at most this many bytes in the 8-bit code page (two per
// character of a 259-character name in a double-byte code page).
constexpr int EIGHT_BIT_NAME_SIZE = 2 * MAX_PATH;
constexpr std::size_t EIGHT_BIT_FOLDER_SIZE = 2 * TRIGGER_FOLDER_MAX_LENGTH;
constexpr std::size_t WIDE_FOLDER_SIZE = TRIGGER_FOLDER_MAX_LENGTH + 3;  // ".\" or a separator added, and the NUL

// The folder's text with its final separator, in both forms, and room for
// one entry name after it: building an entry's path never fails.
struct FolderPaths {
    wchar_t pattern[WIDE_FOLDER_SIZE + MAX_PATH];  // the folder and "*.trig", or one entry's name
    wchar_t wide[WIDE_FOLDER_SIZE + MAX_PATH];
    std::size_t wideFolderLength;
    char path[EIGHT_BIT_FOLDER_SIZE + EIGHT_BIT_NAME_SIZE];
    std::size_t pathFolderLength;
    std::size_t resolvedFolderLength;  // with its final separator; 0 when it cannot be resolved
};

// The text in the 8-bit code page, only when that spelling is exact: it
// reads back as the same text, so it opens this file and no other.
bool ExactEightBit(const wchar_t* text, char* eightBit, int size)
{
    wchar_t back[WIDE_FOLDER_SIZE];
    int length = WideCharToMultiByte(CP_ACP, 0, text, -1, eightBit, size, nullptr, nullptr);
    return length != 0 && MultiByteToWideChar(CP_ACP, 0, eightBit, -1, back, WIDE_FOLDER_SIZE) != 0 &&
           std::wcscmp(back, text) == 0;
}

// The length of path once resolved against the current directory, without
// its NUL; 0 when it cannot be resolved.
std::size_t ResolvedLength(const wchar_t* path)
{
    DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    return needed == 0 ? 0 : needed - 1;
}

// The folder's paths and the listing's pattern: the folder and tail, which
// is shorter than MAX_PATH.
bool PrepareFolder(const wchar_t* folder, const wchar_t* tail, FolderPaths& paths)
{
    std::size_t length = wcsnlen(folder, TRIGGER_FOLDER_MAX_LENGTH + 1);
    if (length > TRIGGER_FOLDER_MAX_LENGTH)
        return false;
    std::wmemcpy(paths.wide, folder, length);
    // "C:" is the current folder of drive C, as "C:.\" says.
    if (length > 0 && folder[length - 1] == L':')
        paths.wide[length++] = L'.';
    if (length > 0 && paths.wide[length - 1] != L'\\' && paths.wide[length - 1] != L'/')
        paths.wide[length++] = L'\\';
    paths.wide[length] = L'\0';
    paths.wideFolderLength = length;

    if (!ExactEightBit(paths.wide, paths.path, EIGHT_BIT_FOLDER_SIZE))
        return false;
    paths.pathFolderLength = std::strlen(paths.path);
    std::wmemcpy(paths.pattern, paths.wide, length);
    std::wmemcpy(paths.pattern + length, tail, std::wcslen(tail) + 1);
    // Resolved once: an entry's path resolves to this and its name. (Windows
    // would drop a name's trailing dots and spaces, so for such a name this
    // errs towards "too long", where the short name, checked to open this
    // very entry, or else the own name is still tried.)
    paths.resolvedFolderLength = ResolvedLength(length > 0 ? paths.wide : L".\\");
    return true;
}

// The 8-bit interface turns a path into UTF-16 in a buffer of MAX_PATH
// characters, and Windows then takes a relative path only when the whole
// path it resolves to fits as well.
bool TooLongToOpen(std::size_t length, std::size_t resolvedLength)
{
    return resolvedLength == 0 || resolvedLength > LONGEST_OPENABLE_PATH || length > LONGEST_OPENABLE_PATH;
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

// Whether the 8-bit path opens the entry at widePath. A short name need not
// name one file only: Wine makes short names from a hash of the long name,
// and two long names can share one, which then opens one of them for both.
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

// Puts the short name into the 8-bit path when it can be taken.
ShortNameProblem TryShortName(const WIN32_FIND_DATAW& found, FolderPaths& paths, const TriggerFolderEntry& entry)
{
    if (found.cAlternateFileName[0] == L'\0')
        return ShortNameProblem::Missing;
    if (!ExactEightBit(found.cAlternateFileName, paths.path + paths.pathFolderLength, EIGHT_BIT_NAME_SIZE))
        return ShortNameProblem::Unspelt;
    // Only the last part of the path differs from the one by the long name.
    std::size_t longLength = std::wcslen(found.cFileName);
    std::size_t shortLength = std::wcslen(found.cAlternateFileName);
    std::size_t resolved = entry.fullPathLength == 0 ? 0 : entry.fullPathLength - longLength + shortLength;
    if (TooLongToOpen(paths.wideFolderLength + shortLength, resolved))
        return ShortNameProblem::TooLong;
    if (!OpensTheEntry(paths.path, paths.wide))
        return ShortNameProblem::NotThisEntry;
    return ShortNameProblem::None;
}

// Chooses the name the entry is opened by and puts the path together.
void NameEntry(WIN32_FIND_DATAW& found, FolderPaths& paths, TriggerFolderEntry& entry)
{
    found.cFileName[MAX_PATH - 1] = L'\0';
    found.cAlternateFileName[13] = L'\0';
    entry.name = found.cFileName;
    entry.shortName = found.cAlternateFileName;
    entry.attributes = found.dwFileAttributes;
    entry.size = (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    entry.shortNameProblem = ShortNameProblem::None;
    entry.path = paths.path;

    std::size_t nameLength = std::wcslen(found.cFileName);
    std::wmemcpy(paths.wide + paths.wideFolderLength, found.cFileName, nameLength + 1);
    entry.fullPathLength = paths.resolvedFolderLength == 0 ? 0 : paths.resolvedFolderLength + nameLength;
    bool tooLong = TooLongToOpen(paths.wideFolderLength + nameLength, entry.fullPathLength);

    char* name = paths.path + paths.pathFolderLength;
    bool spelt = ExactEightBit(found.cFileName, name, EIGHT_BIT_NAME_SIZE);
    if (spelt && !tooLong) {
        entry.naming = TriggerEntryNaming::OwnName;
        return;
    }
    entry.shortNameProblem = TryShortName(found, paths, entry);
    if (entry.shortNameProblem == ShortNameProblem::None) {
        entry.naming = spelt ? TriggerEntryNaming::ShortNameTooLong : TriggerEntryNaming::ShortNameUnspelt;
        return;
    }
    if (spelt) {
        // The short name was written over it: spell the own name again.
        ExactEightBit(found.cFileName, name, EIGHT_BIT_NAME_SIZE);
        entry.naming = TriggerEntryNaming::OwnNameTooLong;
        return;
    }
    entry.naming = TriggerEntryNaming::Unreachable;
    entry.path = nullptr;
}

// By its own name or by its short name, in any case.
bool IsNamed(const WIN32_FIND_DATAW& found, const wchar_t* name, int length)
{
    return CompareStringOrdinal(found.cFileName, -1, name, length, TRUE) == CSTR_EQUAL ||
           CompareStringOrdinal(found.cAlternateFileName, -1, name, length, TRUE) == CSTR_EQUAL;
}

// The listing is taken in UTF-16: the 8-bit one spells a name the code page
// cannot write as near as it can ("a.trig" for a name with an a-macron), and
// that spelling may open another file. Every entry matching pattern is
// handed to visit, or with name given only the first of that name.
TriggerListingResult WalkFolder(const wchar_t* folder, const wchar_t* pattern, const wchar_t* name, int nameLength,
                                TriggerEntryVisitor visit, void* context)
{
    FolderPaths paths;
    if (!PrepareFolder(folder, pattern, paths))
        return {TriggerListingOutcome::FolderUnusable, 0};

    WIN32_FIND_DATAW found;
    UniqueFindHandle listing(FindFirstFileW(paths.pattern, &found));
    if (!listing.Valid())
        return {TriggerListingOutcome::NothingListed, GetLastError()};
    do {
        if (name && !IsNamed(found, name, nameLength))
            continue;
        TriggerFolderEntry entry;
        NameEntry(found, paths, entry);
        visit(entry, context);
        if (name)
            return {TriggerListingOutcome::Listed, 0};
    } while (triggerFindNext(listing.Get(), &found));
    DWORD error = GetLastError();
    if (name)
        return {TriggerListingOutcome::NothingListed, error == ERROR_NO_MORE_FILES ? ERROR_FILE_NOT_FOUND : error};
    if (error != ERROR_NO_MORE_FILES)
        return {TriggerListingOutcome::StoppedEarly, error};
    return {TriggerListingOutcome::Listed, 0};
}

}  // namespace

TriggerFindNextFunction triggerFindNext = FindNextFileW;

TriggerListingResult ListTriggerFolder(const wchar_t* folder, TriggerEntryVisitor visit, void* context)
{
    return WalkFolder(folder, L"*.trig", nullptr, 0, visit, context);
}

TriggerListingResult ListEveryFolderEntry(const wchar_t* folder, TriggerEntryVisitor visit, void* context)
{
    return WalkFolder(folder, L"*", nullptr, 0, visit, context);
}

// The folder is listed whole and the entry picked by its name: a pattern of
// the folder and a long name could itself be too long for a path.
TriggerListingResult ListOneTriggerEntry(const wchar_t* folder, const wchar_t* name, TriggerEntryVisitor visit,
                                         void* context)
{
    int length = static_cast<int>(wcsnlen(name, MAX_PATH));
    if (length == 0 || length == MAX_PATH)
        return {TriggerListingOutcome::NothingListed, ERROR_INVALID_NAME};
    return WalkFolder(folder, L"*", name, length, visit, context);
}
