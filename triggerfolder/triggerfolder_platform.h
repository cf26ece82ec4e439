// The system calls the trigger folder's plain code makes: listing a folder
// in UTF-16, spelling a name in the 8-bit code page, resolving a path,
// whether an 8-bit path opens the very entry, the second look at an entry
// the reader refused, and the plug-in's folder made when it is missing.
// Made by Windows in trigger_folder_listing_win32.cpp and
// trigger_entry_look_win32.cpp; in the native lane by a stand-in
// (tests/native/support/triggerfolder_platform_stand_in.cpp, folders in
// memory). They hold no rule of the product: which name opens an entry,
// what a listing's end means and what a refusal is called are plain code.
#pragma once

#include "trigger_folder.h"

#include <cstddef>
#include <cstdint>
#include <string>

// What the platform found for one entry of a listing.
struct FoundEntry {
    wchar_t name[PLATFORM_PATH_SIZE];
    wchar_t shortName[14];  // empty when the file system gives none
    uint32_t attributes;
    unsigned long long size;
};

// Opens the listing of pattern with its first entry; null, with the error,
// when it cannot be opened. Closed by CloseFolderListing.
void* OpenFolderListing(const wchar_t* pattern, FoundEntry& found, uint32_t& error);
// The next entry; false at the end of the listing or on a failure, the
// error then says which (LISTING_NO_MORE_FILES at the end).
bool NextFolderEntry(void* listing, FoundEntry& found, uint32_t& error);
void CloseFolderListing(void* listing);

// text in the 8-bit code page into eightBit (size bytes, NUL included),
// only when that spelling reads back as the same text.
bool SpellPathExactly(const wchar_t* text, char* eightBit, int size);
// The length of path resolved against the current directory, without its
// NUL; 0 when it cannot be resolved.
std::size_t ResolvedPathLength(const wchar_t* path);
// Whether the 8-bit path opens the very entry at widePath.
bool OpensTheEntry(const char* eightBitPath, const wchar_t* widePath);
// Whether name and the first length units of other name the same entry
// (case is ignored as the file system ignores it).
bool SameEntryName(const wchar_t* name, const wchar_t* other, int length);

// The platform's error codes that name why an open failed.
inline constexpr uint32_t OPEN_FILE_NOT_FOUND = 2;      // ERROR_FILE_NOT_FOUND
inline constexpr uint32_t OPEN_PATH_NOT_FOUND = 3;      // ERROR_PATH_NOT_FOUND
inline constexpr uint32_t OPEN_ACCESS_DENIED = 5;       // ERROR_ACCESS_DENIED
inline constexpr uint32_t OPEN_SHARING_VIOLATION = 32;  // ERROR_SHARING_VIOLATION
inline constexpr uint32_t OPEN_LOCK_VIOLATION = 33;     // ERROR_LOCK_VIOLATION
inline constexpr uint32_t OPEN_NAME_TOO_LONG = 206;     // ERROR_FILENAME_EXCED_RANGE

// What a second look at an entry the reader refused found, with the
// reader's own kind of open.
struct SecondLook {
    bool namesADevice = false;  // the path resolves to a device ("\\.\NUL")
    bool opened = false;
    uint32_t error = 0;  // the platform's error code when it did not open
    bool sizeKnown = false;
    unsigned long long size = 0;  // as seen now, when opened
    std::string head;             // its first bytes, up to a head's size, when opened
};

// The 8-bit path as the platform resolves it against the current directory,
// into full (size bytes): its length, 0 when it cannot be resolved or does
// not fit.
std::size_t ResolveEightBitPath(const char* path, char* full, std::size_t size);
// Opens path as the reader does and fills look's opened, error, size and
// head.
void OpenEntryAgain(const char* path, SecondLook& look);

// Whether anything (a file or a folder) is at path.
bool PathExists(const wchar_t* path);
// Makes the folder at path; false when it cannot be made.
bool MakeFolder(const wchar_t* path);
