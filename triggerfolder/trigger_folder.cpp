#include "trigger_folder.h"

#include "triggerfolder_platform.h"

#include <cstring>
#include <cwchar>

namespace {

// A name of at most this many bytes in the 8-bit code page (two per
// character of a 259-character name in a double-byte code page).
constexpr int EIGHT_BIT_NAME_SIZE = 2 * PLATFORM_PATH_SIZE;
constexpr std::size_t EIGHT_BIT_FOLDER_SIZE = 2 * TRIGGER_FOLDER_MAX_LENGTH;
constexpr std::size_t WIDE_FOLDER_SIZE = TRIGGER_FOLDER_MAX_LENGTH + 3;  // ".\" or a separator added, and the NUL

// The folder's text with its final separator, in both forms, and room for
// one entry name after it: building an entry's path never fails.
struct FolderPaths {
    wchar_t pattern[WIDE_FOLDER_SIZE + PLATFORM_PATH_SIZE];  // the folder and "*.trig", or one entry's name
    wchar_t wide[WIDE_FOLDER_SIZE + PLATFORM_PATH_SIZE];
    std::size_t wideFolderLength;
    char path[EIGHT_BIT_FOLDER_SIZE + EIGHT_BIT_NAME_SIZE];
    std::size_t pathFolderLength;
    std::size_t resolvedFolderLength;  // with its final separator; 0 when it cannot be resolved
};

// The folder's paths and the listing's pattern: the folder and tail, which
// is shorter than PLATFORM_PATH_SIZE.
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

    if (!SpellPathExactly(paths.wide, paths.path, EIGHT_BIT_FOLDER_SIZE))
        return false;
    paths.pathFolderLength = std::strlen(paths.path);
    std::wmemcpy(paths.pattern, paths.wide, length);
    std::wmemcpy(paths.pattern + length, tail, std::wcslen(tail) + 1);
    // Resolved once: an entry's path resolves to this and its name. (Windows
    // would drop a name's trailing dots and spaces, so for such a name this
    // errs towards "too long", where the short name, checked to open this
    // very entry, or else the own name is still tried.)
    paths.resolvedFolderLength = ResolvedPathLength(length > 0 ? paths.wide : L".\\");
    return true;
}

// The 8-bit interface turns a path into UTF-16 in a buffer of MAX_PATH
// characters, and Windows then takes a relative path only when the whole
// path it resolves to fits as well.
bool TooLongToOpen(std::size_t length, std::size_t resolvedLength)
{
    return resolvedLength == 0 || resolvedLength > LONGEST_OPENABLE_PATH || length > LONGEST_OPENABLE_PATH;
}

// Puts the short name into the 8-bit path when it can be taken. A short
// name need not name one file only: Wine makes short names from a hash of
// the long name, and two long names can share one, which then opens one of
// them for both.
ShortNameProblem TryShortName(const FoundEntry& found, FolderPaths& paths, const TriggerFolderEntry& entry)
{
    if (found.shortName[0] == L'\0')
        return ShortNameProblem::Missing;
    if (!SpellPathExactly(found.shortName, paths.path + paths.pathFolderLength, EIGHT_BIT_NAME_SIZE))
        return ShortNameProblem::Unspelt;
    // Only the last part of the path differs from the one by the long name.
    std::size_t longLength = std::wcslen(found.name);
    std::size_t shortLength = std::wcslen(found.shortName);
    std::size_t resolved = entry.fullPathLength == 0 ? 0 : entry.fullPathLength - longLength + shortLength;
    if (TooLongToOpen(paths.wideFolderLength + shortLength, resolved))
        return ShortNameProblem::TooLong;
    if (!OpensTheEntry(paths.path, paths.wide))
        return ShortNameProblem::NotThisEntry;
    return ShortNameProblem::None;
}

// Chooses the name the entry is opened by and puts the path together.
void NameEntry(FoundEntry& found, FolderPaths& paths, TriggerFolderEntry& entry)
{
    found.name[PLATFORM_PATH_SIZE - 1] = L'\0';
    found.shortName[13] = L'\0';
    entry.name = found.name;
    entry.shortName = found.shortName;
    entry.attributes = found.attributes;
    entry.size = found.size;
    entry.shortNameProblem = ShortNameProblem::None;
    entry.path = paths.path;

    std::size_t nameLength = std::wcslen(found.name);
    std::wmemcpy(paths.wide + paths.wideFolderLength, found.name, nameLength + 1);
    entry.fullPathLength = paths.resolvedFolderLength == 0 ? 0 : paths.resolvedFolderLength + nameLength;
    bool tooLong = TooLongToOpen(paths.wideFolderLength + nameLength, entry.fullPathLength);

    char* name = paths.path + paths.pathFolderLength;
    bool spelt = SpellPathExactly(found.name, name, EIGHT_BIT_NAME_SIZE);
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
        SpellPathExactly(found.name, name, EIGHT_BIT_NAME_SIZE);
        entry.naming = TriggerEntryNaming::OwnNameTooLong;
        return;
    }
    entry.naming = TriggerEntryNaming::Unreachable;
    entry.path = nullptr;
}

// By its own name or by its short name, in any case.
bool IsNamed(const FoundEntry& found, const wchar_t* name, int length)
{
    return SameEntryName(found.name, name, length) || SameEntryName(found.shortName, name, length);
}

// Closes the listing on every way out.
struct OpenListing {
    void* listing;
    ~OpenListing() { CloseFolderListing(listing); }
};

// Every entry of folder matching pattern is handed to visit, or with name
// given only the first of that name. The listing is taken in UTF-16: the
// 8-bit one spells a name the code page cannot write as near as it can
// ("a.trig" for a name with an a-macron), and that spelling may open
// another file.
TriggerListingResult WalkTriggerFolder(const wchar_t* folder, const wchar_t* pattern, const wchar_t* name,
                                       int nameLength, TriggerEntryVisitor visit, void* context)
{
    FolderPaths paths;
    if (!PrepareFolder(folder, pattern, paths))
        return {TriggerListingOutcome::FolderUnusable, 0};

    FoundEntry found;
    uint32_t error = 0;
    void* listing = OpenFolderListing(paths.pattern, found, error);
    if (!listing)
        return {TriggerListingOutcome::NothingListed, error};
    OpenListing open{listing};
    do {
        if (name && !IsNamed(found, name, nameLength))
            continue;
        TriggerFolderEntry entry;
        NameEntry(found, paths, entry);
        visit(entry, context);
        if (name)
            return {TriggerListingOutcome::Listed, 0};
    } while (NextFolderEntry(listing, found, error));
    // What the end of the listing means: the whole folder was seen, or it
    // stopped early; for one name, that name is not there.
    if (name)
        return {TriggerListingOutcome::NothingListed, error == LISTING_NO_MORE_FILES ? LISTING_FILE_NOT_FOUND : error};
    if (error != LISTING_NO_MORE_FILES)
        return {TriggerListingOutcome::StoppedEarly, error};
    return {TriggerListingOutcome::Listed, 0};
}

}  // namespace

TriggerListingResult ListTriggerFolder(const wchar_t* folder, TriggerEntryVisitor visit, void* context)
{
    return WalkTriggerFolder(folder, L"*.trig", nullptr, 0, visit, context);
}

TriggerListingResult ListEveryFolderEntry(const wchar_t* folder, TriggerEntryVisitor visit, void* context)
{
    return WalkTriggerFolder(folder, L"*", nullptr, 0, visit, context);
}

// The folder is listed whole and the entry picked by its name: a pattern of
// the folder and a long name could itself be too long for a path.
TriggerListingResult ListOneTriggerEntry(const wchar_t* folder, const wchar_t* name, TriggerEntryVisitor visit,
                                         void* context)
{
    int length = static_cast<int>(wcsnlen(name, PLATFORM_PATH_SIZE));
    if (length == 0 || length == static_cast<int>(PLATFORM_PATH_SIZE))
        return {TriggerListingOutcome::NothingListed, LISTING_INVALID_NAME};
    return WalkTriggerFolder(folder, L"*", name, length, visit, context);
}

bool EnsureTriggerFolder()
{
    return PathExists(TRIGGER_FOLDER_WIDE) || MakeFolder(TRIGGER_FOLDER_WIDE);
}
