// Very large test files that cost no disk: a given size, a few pieces of
// real bytes at their offsets, zeros everywhere else.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct FilePiece {
    unsigned long long offset;
    std::string_view bytes;
};

// Creates (or replaces) path as a sparse file of size bytes holding pieces.
// The file is marked sparse where the file system has the notion (NTFS);
// elsewhere growing it by its end-of-file is sparse already (Wine on Linux).
bool WriteSparseFile(const std::string& path, unsigned long long size, const std::vector<FilePiece>& pieces);
