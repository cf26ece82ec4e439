// The writing calls of trigger_file_platform.h, on Windows.
#include "trigger_file_platform.h"

#include "file_attributes.h"
#include "win32_handles.h"

// The plan tests and passes on Windows attribute bits untranslated, through its own constants, so
// the values must be identical.
static_assert(ATTRIBUTE_READ_ONLY == FILE_ATTRIBUTE_READONLY && ATTRIBUTE_HIDDEN == FILE_ATTRIBUTE_HIDDEN &&
              ATTRIBUTE_SYSTEM == FILE_ATTRIBUTE_SYSTEM && ATTRIBUTE_FOLDER == FILE_ATTRIBUTE_DIRECTORY);

// GetTempFileNameA may fill up to MAX_PATH characters, so a smaller buffer could be overrun.
static_assert(TEMPORARY_PATH_SIZE == MAX_PATH);

std::size_t PathTextUnits(std::string_view eightBit)
{
    // With no output buffer the call only counts: 300 bytes forming 150 double-byte characters
    // give 150 units.
    int units = MultiByteToWideChar(CP_ACP, 0, eightBit.data(), static_cast<int>(eightBit.size()), nullptr, 0);
    return units > 0 ? static_cast<std::size_t>(units) : 0;
}

WriteTarget LookAtWriteTarget(const char* path)
{
    WriteTarget target;
    DWORD attributes = GetFileAttributesA(path);
    target.attributesKnown = attributes != INVALID_FILE_ATTRIBUTES;
    target.attributes = target.attributesKnown ? attributes : 0;
    // Access 0 with full sharing asks for neither reading nor writing, so a file in use elsewhere
    // can still be looked at. Without FILE_FLAG_BACKUP_SEMANTICS a folder would not open and would
    // be taken for Nothing.
    UniqueHandle probe(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // The kind stays Nothing, but attributes already read go along, so a read-only file is still
    // refused.
    if (!probe.Valid())
        return target;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(probe.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(probe.Get(), &info))
        target.kind = WriteTargetKind::NotADiskFile;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        target.kind = WriteTargetKind::Folder;
    else
        target.kind = WriteTargetKind::DiskFile;
    return target;
}

namespace {

bool MakeTemporary(void*, const char* folder, char (&temporary)[TEMPORARY_PATH_SIZE])
{
    // With 0 as the number, Windows picks an unused name and creates the empty file, which the
    // caller must then rename or remove.
    return GetTempFileNameA(folder, "trg", 0, temporary) != 0;
}

void* OpenTemporary(void*, const char* path)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    // Closed here because the caller sees only null and has no handle left to close.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return nullptr;
    }
    return file;
}

bool WriteAll(void*, void* file, const void* data, uint32_t size)
{
    DWORD written = 0;
    // A short write counts as a failure even when WriteFile reports success.
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

bool FlushToDisk(void*, void* file)
{
    return FlushFileBuffers(file) != 0;
}

bool CloseFile(void*, void* file)
{
    return CloseHandle(file) != 0;
}

bool SetAttributes(void*, const char* path, uint32_t attributes)
{
    return SetFileAttributesA(path, attributes) != 0;
}

// Write-through: the rename itself is on the disk when it returns.
// (ReplaceFile would also keep the old file's ACL and streams, but takes
// several steps that can stop half-way with the old file already gone;
// under Wine it ignores its flags and keeps nothing.)
bool Rename(void*, const char* from, const char* to)
{
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
    // which could stop half-way.
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void Remove(void*, const char* path)
{
    DeleteFileA(path);
}

}  // namespace

// Filled by position, in the member order of TriggerWriteCalls. FlushToDisk and CloseFile have the
// same signature, so swapping them would still compile. The context is null because these
// functions ignore it.
const TriggerWriteCalls PLATFORM_TRIGGER_WRITE_CALLS{nullptr,   MakeTemporary, OpenTemporary, WriteAll, FlushToDisk,
                                                     CloseFile, SetAttributes, Rename,        Remove};
