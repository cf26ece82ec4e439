// Generated trigger folders full of files around every boundary of the
// format: every size below the head, bodies around the 4095-byte reading
// pieces, NULs anywhere in the body, header fields with and without their
// NUL, garbage after a field's NUL, every byte value, files held open by
// other handles, odd attributes and sub-folders named like trigger files.
#pragma once

#include "win32_handles.h"

#include <windows.h>

#include <random>
#include <string>
#include <vector>

// How a file is held open by another handle of the test while the plug-in
// loads.
enum class Holding {
    None,
    Exclusive,       // GENERIC_READ, no sharing
    SharedReader,    // GENERIC_READ, others may read and write
    SharedWriter,    // GENERIC_WRITE, others may read and write
    AttributesOnly,  // FILE_READ_ATTRIBUTES, no sharing: takes no part in sharing
};

struct CorpusFile {
    std::string path;  // below the trigger folder; may name a file in a sub-folder
    std::string bytes;
    std::string what;  // how it was made, for failure messages
    Holding holding = Holding::None;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    bool inSubFolder = false;  // lies below a folder named like a trigger file
};

struct Corpus {
    std::vector<std::string> folders;  // below the trigger folder, made before the files
    std::vector<CorpusFile> files;
};

// One round's folder. Every round has the fixed cases (the sizes around the
// reading pieces up to maxPieces of them, every byte value, the held files,
// attributes, sub-folders); round 0 has every size below the head, later
// rounds a random few; then generated random files.
Corpus MakeCorpus(std::mt19937& rng, int round, int generated, int maxPieces);

// Makes the corpus's folders and files below folder (which ends in a
// backslash), gives them their attributes and holds the held ones open with
// the handles put into holders. Empty on success, else what failed.
std::string LayOutCorpus(const Corpus& corpus, const std::string& folder, std::vector<UniqueHandle>& holders);
