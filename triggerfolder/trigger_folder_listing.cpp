#include "trigger_folder.h"

#include "win32_handles.h"

#include <cstring>
#include <cwchar>

namespace {

// A name of at most this many bytes in the 8-bit code page (two per
// character of a 259-character name in a double-byte code page).
constexpr int EIGHT_BIT_NAME_SIZE = 2 * MAX_PATH;
constexpr std::size_t EIGHT_BIT_FOLDER_SIZE = 2 * TRIGGER_FOLDER_MAX_LENGTH;

// The folder's text with its final backslash, in both forms, and room for
// one entry name after it: building an entry's path never fails.
struct FolderPaths {
    wchar_t pattern[TRIGGER_FOLDER_MAX_LENGTH + 2 + sizeof "*.trig"];
    char path[EIGHT_BIT_FOLDER_SIZE + EIGHT_BIT_NAME_SIZE];
    std::size_t pathFolderLength;
};

// The text in the 8-bit code page, only when that spelling is exact: it
// reads back as the same text, so it opens this file and no other.
bool ExactEightBit(const wchar_t* text, char* eightBit, int size)
{
    wchar_t back[TRIGGER_FOLDER_MAX_LENGTH + 2];
    int length = WideCharToMultiByte(CP_ACP, 0, text, -1, eightBit, size, nullptr, nullptr);
    return length != 0 && MultiByteToWideChar(CP_ACP, 0, eightBit, -1, back, sizeof back / sizeof back[0]) != 0 &&
           std::wcscmp(back, text) == 0;
}

bool PrepareFolder(const wchar_t* folder, FolderPaths& paths)
{
    std::size_t length = wcsnlen(folder, TRIGGER_FOLDER_MAX_LENGTH + 1);
    if (length > TRIGGER_FOLDER_MAX_LENGTH)
        return false;
    wchar_t withSeparator[TRIGGER_FOLDER_MAX_LENGTH + 2];
    std::wmemcpy(withSeparator, folder, length);
    if (length > 0 && folder[length - 1] != L'\\' && folder[length - 1] != L'/')
        withSeparator[length++] = L'\\';
    withSeparator[length] = L'\0';

    if (!ExactEightBit(withSeparator, paths.path, EIGHT_BIT_FOLDER_SIZE))
        return false;
    paths.pathFolderLength = std::strlen(paths.path);
    std::wmemcpy(paths.pattern, withSeparator, length);
    std::wmemcpy(paths.pattern + length, L"*.trig", sizeof "*.trig");
    return true;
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
    entry.path = nullptr;

    char* name = paths.path + paths.pathFolderLength;
    if (ExactEightBit(found.cFileName, name, EIGHT_BIT_NAME_SIZE)) {
        entry.naming = TriggerEntryNaming::OwnName;
    } else if (found.cAlternateFileName[0] != L'\0' &&
               ExactEightBit(found.cAlternateFileName, name, EIGHT_BIT_NAME_SIZE)) {
        entry.naming = TriggerEntryNaming::ShortNameUnspelt;
    } else {
        entry.naming = TriggerEntryNaming::Unreachable;
        return;
    }
    entry.path = paths.path;
}

}  // namespace

// The listing is taken in UTF-16: the 8-bit one spells a name the code page
// cannot write as near as it can ("a.trig" for a name with an a-macron), and
// that spelling may open another file.
TriggerListingResult ListTriggerFolder(const wchar_t* folder, TriggerEntryVisitor visit, void* context)
{
    FolderPaths paths;
    if (!PrepareFolder(folder, paths))
        return {TriggerListingOutcome::FolderUnusable, 0};

    WIN32_FIND_DATAW found;
    UniqueFindHandle listing(FindFirstFileW(paths.pattern, &found));
    if (!listing.Valid())
        return {TriggerListingOutcome::NothingListed, GetLastError()};
    do {
        TriggerFolderEntry entry;
        NameEntry(found, paths, entry);
        visit(entry, context);
    } while (FindNextFileW(listing.Get(), &found));
    DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES)
        return {TriggerListingOutcome::StoppedEarly, error};
    return {TriggerListingOutcome::Listed, 0};
}
