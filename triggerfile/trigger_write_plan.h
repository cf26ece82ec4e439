// How a trigger file is written, decided from what the file system says
// about its path, and the write carried out through the file system's calls;
// WriteTriggerFile (trigger_file_writer.cpp) asks and then does what the
// plan says. Needs no Windows.
#pragma once

#include "trigger_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Windows file systems take at most this many UTF-16 units in one part of
// a path, whatever the 8-bit code page makes of them in bytes.
inline constexpr std::size_t LONGEST_NAME_UNITS = 255;

// The UTF-16 units of 8-bit text in the code page the path is given in.
using Utf16UnitsFunction = std::size_t (*)(std::string_view eightBit);

// What a path opens when the writer looks before writing.
enum class WriteTargetKind {
    Nothing,      // nothing there yet, or nothing reachable: the rename decides
    DiskFile,     // a file on a disk, to be replaced
    Folder,       // a folder of that name
    NotADiskFile  // a device (NUL, COM1...) or something that does not say what it is
};

struct WriteTarget {
    WriteTargetKind kind = WriteTargetKind::Nothing;
    bool attributesKnown = false;  // the path's attributes could be read
    uint32_t attributes = 0;       // ATTRIBUTE_READ_ONLY... (file_attributes.h)
};

struct TriggerWritePlan {
    WriteTriggerResult refusal = WriteTriggerResult::Success;  // Success: the write goes ahead
    uint32_t bodyLength = 0;                                   // the body's bytes up to its first NUL
    std::string temporaryFolder;                               // where the new bytes are written first
    uint32_t attributesToKeep = 0;                             // what the new file takes over from the old one
};

// Whether the last part of path is longer than a Windows file system takes.
bool NameTooLongForAFile(std::string_view path, Utf16UnitsFunction unitsOf);

// The folder part of path ("." when it has none): the new content is
// written there first, so that putting it in place is a rename on one volume.
std::string FolderOf(std::string_view path);

// The plan before anything is asked of the file system: the body's length
// and the name's are judged here.
TriggerWritePlan PlanTriggerWrite(std::string_view path, std::string_view body, Utf16UnitsFunction unitsOf);

// The plan once the file system said what the path opens: a device, a
// folder or a read-only file is refused, and a hidden or system trigger
// passes those attributes on.
void JudgeWriteTarget(const WriteTarget& target, TriggerWritePlan& plan);

// A temporary file's path, with its NUL (MAX_PATH).
inline constexpr std::size_t TEMPORARY_PATH_SIZE = 260;

// The file system's calls a write makes, in this order: the platform's
// (PLATFORM_TRIGGER_WRITE_CALLS), or a test's that fail where it chooses.
// Each gets context.
struct TriggerWriteCalls {
    void* context;
    // A new empty file in folder, its path into temporary; false when none
    // can be made.
    bool (*makeTemporary)(void* context, const char* folder, char (&temporary)[TEMPORARY_PATH_SIZE]);
    // The temporary opened for writing; null when it cannot be, or when it
    // is no file on a disk.
    void* (*open)(void* context, const char* path);
    // True only when all size bytes were written.
    bool (*write)(void* context, void* file, const void* data, uint32_t size);
    // Every byte written so far onto the disk.
    bool (*flush)(void* context, void* file);
    bool (*close)(void* context, void* file);
    bool (*setAttributes)(void* context, const char* path, uint32_t attributes);
    // from takes the place of to in one step, replacing it, on the disk
    // when it returns.
    bool (*rename)(void* context, const char* from, const char* to);
    void (*remove)(void* context, const char* path);
};

// The planned write carried out: the new bytes in a temporary file of the
// target's folder, flushed, given the attributes to keep and renamed over
// path. On any failure the temporary is closed and removed, and the target
// is as it was.
WriteTriggerResult CarryOutTriggerWrite(const TriggerWriteCalls& calls, const TriggerWritePlan& plan, const char* path,
                                        const TriggerHeader& header, std::string_view body);
