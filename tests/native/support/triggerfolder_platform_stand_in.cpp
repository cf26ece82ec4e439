// triggerfolder_platform.h natively: the folders in memory of
// triggerfolder_platform_stand_in.h, listed as the file system would list
// them.
#include "triggerfolder_platform_stand_in.h"

#include "memory_file.h"
#include "trigger_folder.h"
#include "triggerfolder_platform.h"

#include <cstring>
#include <cwchar>

namespace {

// The listings open at once; none allocates, as the platform's does not.
struct Cursor {
    // Null marks a free slot, which is what OpenFolderListing looks for and CloseFolderListing
    // restores.
    const MemoryListing* listing = nullptr;
    std::wstring_view folder;
    bool wholeFolder = false;  // "*"; else "*.trig"
    std::size_t at = 0;
    // Counts calls of NextFolderEntry only; the entry found on opening is not among them.
    int nextCalls = 0;
};
Cursor cursors[4];

wchar_t Folded(wchar_t unit)
{
    // Only ASCII letters fold, so accented letters that differ in case stay different names.
    return unit >= L'a' && unit <= L'z' ? unit - L'a' + L'A' : unit;
}

bool SameName(const wchar_t* name, const wchar_t* other, int length)
{
    // Only name needs a NUL at its end; other is read by length alone.
    std::size_t size = std::wcslen(name);
    if (size != static_cast<std::size_t>(length))
        return false;
    for (std::size_t i = 0; i < size; ++i)
        if (Folded(name[i]) != Folded(other[i]))
            return false;
    return true;
}

bool Matches(const Cursor& cursor, const MemoryEntry& entry)
{
    constexpr std::wstring_view suffix = L".trig";
    // The size test keeps the pointer inside the name: "FAQ.TRIG" has 8 units, so its last 5 are
    // compared, from index 3. Short names are not matched.
    return cursor.wholeFolder ||
           (entry.name.size() >= suffix.size() &&
            SameName(entry.name.c_str() + entry.name.size() - suffix.size(), suffix.data(), suffix.size()));
}

void CopyFound(const Cursor& cursor, const MemoryEntry& entry, FoundEntry& found)
{
    // wcsncpy writes no NUL after a name it has to cut, so the terminator comes from this zeroing.
    std::memset(&found, 0, sizeof found);
    std::wcsncpy(found.name, entry.name.c_str(), PLATFORM_PATH_SIZE - 1);
    std::wcsncpy(found.shortName, entry.shortName.c_str(), 13);
    found.attributes = entry.attributes;
    // The folder keeps its trailing separator, so folder and name join into the file's key
    // directly. An entry listed without bytes has size 0.
    auto bytes = MemoryFolder().find(Latin1(cursor.folder) + Latin1(entry.name));
    found.size = bytes == MemoryFolder().end() ? 0 : bytes->second.size();
}

// The next matching entry from cursor.at on.
bool Advance(Cursor& cursor, FoundEntry& found)
{
    while (cursor.at < cursor.listing->entries.size()) {
        // The position moves on before the entry is tested, so the next call resumes behind a
        // match.
        const MemoryEntry& entry = cursor.listing->entries[cursor.at++];
        if (Matches(cursor, entry)) {
            CopyFound(cursor, entry, found);
            return true;
        }
    }
    return false;
}

}  // namespace

void* OpenFolderListing(const wchar_t* pattern, FoundEntry& found, uint32_t& error)
{
    std::wstring_view whole(pattern);
    // "trig\*.trig" splits into the folder "trig\" and the pattern "*.trig"; without a separator
    // the folder is the empty key.
    std::size_t cut = whole.find_last_of(L"\\/");
    std::wstring_view folder = cut == std::wstring_view::npos ? std::wstring_view() : whole.substr(0, cut + 1);
    auto listing = MemoryListings().find(folder);
    if (listing == MemoryListings().end() || listing->second.openError != 0) {
        error = listing == MemoryListings().end() ? OPEN_PATH_NOT_FOUND : listing->second.openError;
        return nullptr;
    }
    for (Cursor& cursor : cursors) {
        if (cursor.listing)
            continue;
        // The folder is viewed through the map's key, not the caller's pattern, which need not
        // outlive this call. Whatever follows the folder, if not "*", lists as "*.trig".
        cursor = Cursor{&listing->second, listing->first, whole.substr(folder.size()) == L"*", 0, 0};
        if (Advance(cursor, found))
            return &cursor;
        // The caller gets null and so has nothing to close; without this the slot would stay
        // taken.
        cursor.listing = nullptr;
        error = LISTING_FILE_NOT_FOUND;
        return nullptr;
    }
    error = 4;  // ERROR_TOO_MANY_OPEN_FILES
    return nullptr;
}

bool NextFolderEntry(void* opened, FoundEntry& found, uint32_t& error)
{
    Cursor& cursor = *static_cast<Cursor*>(opened);
    // Numbered from 0: a failingNext of 0 fails the first call after opening. The failing call
    // does not advance the listing, so a further call still finds the entry it would have given.
    if (cursor.nextCalls++ == cursor.listing->failingNext) {
        error = cursor.listing->failingError;
        return false;
    }
    if (Advance(cursor, found))
        return true;
    error = LISTING_NO_MORE_FILES;
    return false;
}

void CloseFolderListing(void* opened)
{
    static_cast<Cursor*>(opened)->listing = nullptr;
}

bool SpellPathExactly(const wchar_t* text, char* eightBit, int size)
{
    std::size_t length = std::wcslen(text);
    // The size has to cover the NUL too: a text of 7 units needs 8 bytes.
    if (length + 1 > static_cast<std::size_t>(size))
        return false;
    // Runs up to and including the NUL. On a unit beyond Latin-1 the buffer is left partly
    // written.
    for (std::size_t i = 0; i <= length; ++i) {
        if (text[i] < 0 || text[i] > 0xFF)
            return false;
        eightBit[i] = static_cast<char>(text[i]);
    }
    return true;
}

std::size_t ResolvedPathLength(const wchar_t* path)
{
    std::wstring_view rest(path);
    if (rest.substr(0, 2) == L".\\")
        rest.remove_prefix(2);
    // With the default length of 7, ".\a.trig" drops its first two units and gives 7 + 6 = 13.
    return MemoryCurrentFolderLength() + rest.size();
}

// By the short name, the entry of that folder whose own name widePath ends with.
bool OpensTheEntry(const char*, const wchar_t* widePath)
{
    std::wstring_view whole(widePath);
    std::size_t cut = whole.find_last_of(L"\\/");
    // Without a separator cut is npos, and npos + 1 wraps to 0: the folder is then empty and the
    // whole path is the name.
    auto listing = MemoryListings().find(whole.substr(0, cut + 1));
    if (listing == MemoryListings().end())
        return false;
    for (const MemoryEntry& entry : listing->second.entries)
        if (entry.name == whole.substr(cut + 1))
            return entry.shortNameOpensIt;
    return false;
}

bool SameEntryName(const wchar_t* name, const wchar_t* other, int length)
{
    return SameName(name, other, length);
}

std::map<std::wstring, MemoryListing, std::less<>>& MemoryListings()
{
    static std::map<std::wstring, MemoryListing, std::less<>> listings;
    return listings;
}

std::map<std::string, SecondLook, std::less<>>& MemorySecondLooks()
{
    static std::map<std::string, SecondLook, std::less<>> looks;
    return looks;
}

std::size_t& MemoryCurrentFolderLength()
{
    static std::size_t length = 7;
    return length;
}

bool& MemoryTriggerFolderThere()
{
    static bool there = false;
    return there;
}

bool& MemoryTriggerFolderMakeable()
{
    static bool makeable = true;
    return makeable;
}

void ClearMemoryListings()
{
    // No listing may be open here, since an open cursor points into this map.
    MemoryListings().clear();
    MemorySecondLooks().clear();
    MemoryFolder().clear();
    MemoryCurrentFolderLength() = 7;
    MemoryTriggerFolderThere() = false;
    MemoryTriggerFolderMakeable() = true;
}

std::string Latin1(std::wstring_view text)
{
    std::string bytes;
    // Keeps only the low byte, so units above U+00FF do not survive; SpellPathExactly refuses them
    // instead.
    for (wchar_t unit : text)
        bytes += static_cast<char>(unit);
    return bytes;
}

// A path whose last part is NUL's name, with or without an extension
// ("nul.trig", as Windows takes it), resolves to the device; any other to
// the current folder C:\hub\ and the rest.
std::size_t ResolveEightBitPath(const char* path, char* full, std::size_t size)
{
    std::string_view rest(path);
    std::size_t cut = rest.find_last_of("\\/");
    std::string last(rest.substr(cut == std::string_view::npos ? 0 : cut + 1));
    for (char& c : last)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (rest.substr(0, 2) == ".\\")
        rest.remove_prefix(2);
    // "nul" and "nul.trig" give the device, but "null.trig" does not, as the dot must follow
    // directly.
    std::string resolved = last == "nul" || last.rfind("nul.", 0) == 0 ? "\\\\.\\nul" : "C:\\hub\\" + std::string(rest);
    // Equal sizes are refused as well, because the NUL needs a byte; the buffer is then untouched.
    if (resolved.size() >= size)
        return 0;
    resolved.copy(full, resolved.size());
    full[resolved.size()] = '\0';
    return resolved.size();
}

void OpenEntryAgain(const char* path, SecondLook& look)
{
    auto known = MemorySecondLooks().find(std::string_view(path));
    // A prepared answer replaces the whole look and wins over the file's bytes, so a test can make
    // the second opening disagree with the listing.
    if (known != MemorySecondLooks().end()) {
        look = known->second;
        return;
    }
    auto bytes = MemoryFolder().find(std::string_view(path));
    if (bytes == MemoryFolder().end()) {
        look.error = OPEN_FILE_NOT_FOUND;
        return;
    }
    look.opened = true;
    look.sizeKnown = true;
    look.size = bytes->second.size();
}

bool PathExists(const wchar_t* path)
{
    // Looks at the flag and this one name only; folders in MemoryListings() do not count.
    return MemoryTriggerFolderThere() && std::wstring_view(path) == TRIGGER_FOLDER_WIDE;
}

bool MakeFolder(const wchar_t*)
{
    // Only reports the set outcome: PathExists answers as before after a success.
    return MemoryTriggerFolderMakeable();
}
