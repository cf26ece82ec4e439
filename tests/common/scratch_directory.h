// A fresh folder of its own for each test, made the current directory while
// the test runs and removed with everything in it afterwards.
#pragma once

#include <string>
#include <string_view>

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Full path of the folder, without a trailing backslash.
    const std::string& Path() const { return path_; }
    bool Created() const { return !path_.empty(); }

private:
    std::string path_;
    std::string previousDirectory_;
};

// Small file helpers for tests, relative to the current directory.
bool WriteBytesToFile(const std::string& path, std::string_view bytes);
// By the long form of the full path: any name the file system takes, also
// one too long for a path or a device name such as "nul.trig".
bool WriteBytesToWideFile(const std::wstring& path, std::string_view bytes);
// The whole file, or nothing when it cannot be read.
bool ReadBytesFromFile(const std::string& path, std::string& bytes);
bool FileExists(const std::string& path);
bool MakeDirectory(const std::string& path);
// Names of the entries of a folder (without "." and "..").
std::string ListDirectory(const std::string& folder);
// Removes a folder and everything below it.
void RemoveTree(const std::string& path);
