// How the listing reaches a trigger folder's entry through the 8-bit file
// interface, in plain fields: what the reasons and warnings about an entry's
// name are made of. Needs no Windows.
#pragma once

#include <cstddef>
#include <string_view>

// The longest path the 8-bit interface opens, in UTF-16 characters (MAX_PATH
// less its NUL): the path as given and the path it resolves to against the
// current directory.
inline constexpr std::size_t LONGEST_OPENABLE_PATH = 259;

// How an entry is reached through the 8-bit file interface. A short name is
// taken only when opening it is seen to open this very entry.
enum class TriggerEntryNaming {
    OwnName,           // the code page writes its name exactly and the path is short enough
    ShortNameUnspelt,  // by its short name: the code page cannot write its own exactly
    ShortNameTooLong,  // by its short name: the path by its own name is too long to open
    OwnNameTooLong,    // by its own name although too long (no usable short name): the open decides
    Unreachable,       // no path: its own name cannot be written and it has no usable short name
};

// Why the short name was not taken when it was needed.
enum class ShortNameProblem {
    None,          // not needed, or taken
    Missing,       // the file system gives none (8.3 names can be off per volume)
    Unspelt,       // the code page cannot write it exactly either
    TooLong,       // the path by it is too long as well
    NotThisEntry,  // opening it opens another file, or nothing
};

// What the texts need to know of how an entry is named.
struct EntryNaming {
    TriggerEntryNaming naming = TriggerEntryNaming::OwnName;
    ShortNameProblem shortNameProblem = ShortNameProblem::None;
    std::size_t fullPathLength = 0;  // of the path by its own name, resolved; 0 when it cannot be resolved
    std::string_view shortName;      // as shown (8-bit, one line); empty when there is none
};
