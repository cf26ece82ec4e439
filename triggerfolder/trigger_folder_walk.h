// The listing's steps, given what the platform answers: what FindFirstFileW
// and FindNextFileW found, how the code page spells a name, how long a path
// resolves and whether an 8-bit path opens the entry. The steps decide which
// name opens an entry and what a listing's end means. Needs no Windows.
#pragma once

#include "trigger_folder.h"

#include <cstddef>
#include <cstdint>

// What the platform found for one entry of a listing.
struct FoundEntry {
    wchar_t name[PLATFORM_PATH_SIZE];
    wchar_t shortName[14];  // empty when the file system gives none
    uint32_t attributes;
    unsigned long long size;
};

// The platform's error codes the steps tell apart.
inline constexpr uint32_t LISTING_FILE_NOT_FOUND = 2;  // ERROR_FILE_NOT_FOUND
inline constexpr uint32_t LISTING_NO_MORE_FILES = 18;  // ERROR_NO_MORE_FILES
inline constexpr uint32_t LISTING_INVALID_NAME = 123;  // ERROR_INVALID_NAME

struct FolderListingCalls {
    // Opens the listing of pattern with its first entry; null, with the
    // error, when it cannot be opened. Closed by close.
    void* (*open)(const wchar_t* pattern, FoundEntry& found, uint32_t& error);
    // The next entry; false at the end of the listing or on a failure, the
    // error then says which (LISTING_NO_MORE_FILES at the end).
    bool (*next)(void* listing, FoundEntry& found, uint32_t& error);
    void (*close)(void* listing);
    // text in the 8-bit code page into eightBit (size bytes, NUL included),
    // only when that spelling reads back as the same text.
    bool (*spellExactly)(const wchar_t* text, char* eightBit, int size);
    // The length of path resolved against the current directory, without
    // its NUL; 0 when it cannot be resolved.
    std::size_t (*resolvedLength)(const wchar_t* path);
    // Whether the 8-bit path opens the very entry at widePath.
    bool (*opensTheEntry)(const char* eightBitPath, const wchar_t* widePath);
    // Whether name and the first length units of other name the same entry
    // (case is ignored as the file system ignores it).
    bool (*sameName)(const wchar_t* name, const wchar_t* other, int length);
};

// The platform's calls (trigger_folder_listing_win32.cpp; natively a folder in
// memory).
const FolderListingCalls& PlatformListingCalls();

// Lists folder through calls, as ListTriggerFolder does with the
// platform's: every entry matching pattern is handed to visit, or with name
// given only the first of that name.
TriggerListingResult WalkTriggerFolder(const FolderListingCalls& calls, const wchar_t* folder, const wchar_t* pattern,
                                       const wchar_t* name, int nameLength, TriggerEntryVisitor visit, void* context);
