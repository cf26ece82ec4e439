// A file held open by another process (file_holder.exe beside the test
// program) for as long as the object lives.
#pragma once

#include "win32_handles.h"

#include <string>

enum class HolderSharing { None, ReadWrite };
enum class HolderAccess { Read, Write };

class FileHeldElsewhere {
public:
    FileHeldElsewhere() = default;
    ~FileHeldElsewhere();
    FileHeldElsewhere(const FileHeldElsewhere&) = delete;
    FileHeldElsewhere& operator=(const FileHeldElsewhere&) = delete;

    // Starts the holder and waits until it has the file open. An empty
    // result means it holds it, otherwise it says what failed.
    std::string Hold(const std::string& path, HolderSharing sharing, HolderAccess access = HolderAccess::Read);

    // Lets the file go and waits for the holder to end. True when it ended.
    bool Release();

private:
    UniqueHandle process_;
    UniqueHandle input_;  // closing it tells the holder to let go
};
