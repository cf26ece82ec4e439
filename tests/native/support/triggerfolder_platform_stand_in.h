// Trigger folders in memory, listed through the listing's platform calls as
// the file system would list them: each folder's entries in order, files'
// bytes in MemoryFolder() under their 8-bit paths, and what a second look at
// a refused entry finds. Names are spelt in Latin-1 (every unit up to
// U+00FF is its own byte, nothing else is spelt).
#pragma once

#include "triggerfolder_platform.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct MemoryEntry {
    MemoryEntry(std::wstring name, std::wstring shortName = {}, uint32_t attributes = 0, bool shortNameOpensIt = true)
        : name(std::move(name)), shortName(std::move(shortName)), attributes(attributes),
          shortNameOpensIt(shortNameOpensIt)
    {
    }
    std::wstring name;
    std::wstring shortName;  // empty: the file system gives none
    uint32_t attributes;
    bool shortNameOpensIt;  // false: opening the short name opens another file
};

struct MemoryListing {
    MemoryListing(std::vector<MemoryEntry> entries = {}, uint32_t openError = 0, int failingNext = -1,
                  uint32_t failingError = 59)
        : entries(std::move(entries)), openError(openError), failingNext(failingNext), failingError(failingError)
    {
    }
    std::vector<MemoryEntry> entries;  // in listing order
    uint32_t openError;                // not 0: the listing cannot be opened, with this error
    int failingNext;                   // the next-entry step (from 0) that fails with failingError
    uint32_t failingError;             // 59 is ERROR_UNEXP_NET_ERR
};

// By the folder's text as the listing prepares it, with its final
// separator (L".\\Plugins\\Lumbrels\\"); a folder not here cannot be
// listed (OPEN_PATH_NOT_FOUND, as Windows answers), nor one with no match
// (LISTING_FILE_NOT_FOUND).
std::map<std::wstring, MemoryListing, std::less<>>& MemoryListings();

// A second look at an 8-bit path finds what is here; a path not here opens
// when MemoryFolder() holds it (with its size), else fails with
// OPEN_FILE_NOT_FOUND. (A path named like the device NUL, "nul.trig",
// resolves to it and is not looked at.)
std::map<std::string, SecondLook, std::less<>>& MemorySecondLooks();

// The length of the current directory's resolved path with its final
// separator ("C:\hub\": 7); a relative path resolves to it and the rest.
std::size_t& MemoryCurrentFolderLength();

// Whether the plug-in's folder (TRIGGER_FOLDER_WIDE) is there, and whether
// it can be made (both false: EnsureTriggerFolder fails).
bool& MemoryTriggerFolderThere();
bool& MemoryTriggerFolderMakeable();

// Empties all of the above and MemoryFolder().
void ClearMemoryListings();

// The Latin-1 spelling of wide text, for the tests' own paths.
std::string Latin1(std::wstring_view text);
