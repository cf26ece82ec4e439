// The listing of a trigger folder: every entry matching "*.trig", in the
// order the file system lists them, each with the 8-bit path by which it is
// opened, or none. The plug-in opens exactly these paths; other programs use
// the same listing to learn what the plug-in will do, and why. Allocates
// nothing and throws nothing: the plug-in links it. Plain code
// (trigger_folder.cpp) over the platform's calls (triggerfolder_platform.h).
#pragma once

#include "trigger_entry_naming.h"

#include <cstddef>
#include <cstdint>

// Where the plug-in looks, relative to the host's current directory.
#define TRIGGER_FOLDER_TEXT ".\\Plugins\\Lumbrels\\"
inline constexpr wchar_t TRIGGER_FOLDER_WIDE[] = L"" TRIGGER_FOLDER_TEXT;
inline constexpr char TRIGGER_FOLDER[] = TRIGGER_FOLDER_TEXT;

// A path of the 8-bit interface with its NUL, in UTF-16 units (MAX_PATH):
// also the room a listing gives an entry's own name.
inline constexpr std::size_t PLATFORM_PATH_SIZE = 260;

// The longest folder text taken, in UTF-16 characters (a longer one cannot
// hold a file that the 8-bit interface opens).
inline constexpr std::size_t TRIGGER_FOLDER_MAX_LENGTH = PLATFORM_PATH_SIZE;

static_assert(LONGEST_OPENABLE_PATH == PLATFORM_PATH_SIZE - 1, "a path of the 8-bit interface fits with its NUL");

struct TriggerFolderEntry {
    const wchar_t* name;       // as listed
    const wchar_t* shortName;  // as listed; empty when the file system gives none
    uint32_t attributes;       // ATTRIBUTE_FOLDER... (file_attributes.h)
    unsigned long long size;
    TriggerEntryNaming naming;
    ShortNameProblem shortNameProblem;
    std::size_t fullPathLength;  // of the path by its own name, resolved; 0 when it cannot be resolved
    const char* path;            // folder + chosen name in 8 bits; null when Unreachable
};

enum class TriggerListingOutcome {
    Listed,          // every matching entry was handed over
    NothingListed,   // the listing could not be opened: no entry matches, or no such folder
    StoppedEarly,    // a next-entry request failed before the end of the listing
    FolderUnusable,  // the folder's text is too long, or the code page cannot write it
};

// The platform's error codes the listing tells apart.
inline constexpr uint32_t LISTING_FILE_NOT_FOUND = 2;  // ERROR_FILE_NOT_FOUND
inline constexpr uint32_t LISTING_NO_MORE_FILES = 18;  // ERROR_NO_MORE_FILES
inline constexpr uint32_t LISTING_INVALID_NAME = 123;  // ERROR_INVALID_NAME

struct TriggerListingResult {
    TriggerListingOutcome outcome;
    uint32_t error;  // the platform's error code behind NothingListed and StoppedEarly
};

// Called once per entry, in listing order. The record and its texts live
// until the call returns.
using TriggerEntryVisitor = void (*)(const TriggerFolderEntry& entry, void* context);

// Lists folder (with or without its final backslash; empty for the current
// directory) and hands each entry to visit. Allocates nothing and throws
// nothing.
TriggerListingResult ListTriggerFolder(const wchar_t* folder, TriggerEntryVisitor visit, void* context);

// The one entry of folder whose own or short name is name (in any case),
// named as the listing names each entry it hands over, is handed to visit.
// NothingListed when there is no such entry.
TriggerListingResult ListOneTriggerEntry(const wchar_t* folder, const wchar_t* name, TriggerEntryVisitor visit,
                                         void* context);

// Every entry of folder, "." and ".." too, named as the listing names each
// entry it hands over: for telling the operator about what "*.trig" leaves
// out. Allocates nothing and throws nothing.
TriggerListingResult ListEveryFolderEntry(const wchar_t* folder, TriggerEntryVisitor visit, void* context);

// Makes the plug-in's folder when it is missing; ".\Plugins" must be there
// already. False when it is missing and cannot be made.
bool EnsureTriggerFolder();
