#include "trigger_file_writer.h"

#include "win32_handles.h"

#include <string>

bool WriteAllBytes(HANDLE file, const void* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

bool FlushToDisk(HANDLE file)
{
    return FlushFileBuffers(file) != 0;
}

namespace {

// Where the folder part of path ends: at its last separator, npos when
// it has none.
std::size_t LastSeparator(std::string_view path)
{
    return path.find_last_of("\\/:");
}

// The folder part of path ("." when it has none), where the new content is
// written first so that putting it in place is a rename on one volume.
std::string FolderOf(std::string_view path)
{
    std::size_t cut = LastSeparator(path);
    if (cut == std::string_view::npos)
        return ".";
    if (path[cut] == ':')
        return std::string(path.substr(0, cut + 1)) + ".";
    if (cut == 0)
        return std::string(path.substr(0, 1));  // "\name": the root of the drive
    return std::string(path.substr(0, cut));
}

// A name such as NUL.trig or COM1.trig can open a device rather than a file:
// writing "there" would report success and store nothing.
bool NamesSomethingOtherThanADiskFile(const char* path)
{
    UniqueHandle probe(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!probe.Valid())
        return false;  // nothing there yet (or not reachable): the rename decides
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(probe.Get()) != FILE_TYPE_DISK)
        return true;
    if (!GetFileInformationByHandle(probe.Get(), &info))
        return true;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Windows file systems take at most 255 characters in one name, and refuse
// a longer one. Wine instead stores it cut to 255 bytes (no longer ending
// in ".trig") and reports success; so such a name is refused here, before
// anything is written, alike everywhere.
constexpr int LONGEST_FILE_NAME = 255;

bool NameTooLongForAFile(std::string_view path)
{
    std::size_t cut = LastSeparator(path);
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (name.size() <= LONGEST_FILE_NAME)
        return false;  // one byte is at least one character
    int characters = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    return characters > LONGEST_FILE_NAME;
}

// Read-only files may not be replaced; Windows refuses the rename for them,
// and this keeps the same answer on file systems that would allow it.
bool IsReadOnly(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// What an existing trigger's attributes say about how the operator keeps
// it: the new file takes these over, so that a hidden or system trigger
// stays so after a save.
DWORD AttributesToKeep(DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    return attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

struct TemporaryFile {
    char path[MAX_PATH] = {};
    bool exists = false;
    ~TemporaryFile()
    {
        if (exists)
            DeleteFileA(path);
    }
};

}  // namespace

WriteTriggerResult WriteTriggerFileUsing(const TriggerWriteSteps& steps, const char* path, const TriggerHeader& header,
                                         std::string_view body)
{
    std::size_t bodyLength = body.find('\0');
    if (bodyLength == std::string_view::npos)
        bodyLength = body.size();
    if (bodyLength > MAXDWORD)
        return WriteTriggerResult::WriteFailed;

    if (NameTooLongForAFile(path) || NamesSomethingOtherThanADiskFile(path))
        return WriteTriggerResult::CouldNotCreate;
    DWORD targetAttributes = GetFileAttributesA(path);
    if (IsReadOnly(targetAttributes))
        return WriteTriggerResult::CouldNotCreate;

    TemporaryFile temporary;
    std::string folder;
    try {
        folder = FolderOf(path);
    } catch (const std::exception&) {
        return WriteTriggerResult::CouldNotCreate;
    }
    if (GetTempFileNameA(folder.c_str(), "trg", 0, temporary.path) == 0)
        return WriteTriggerResult::CouldNotCreate;
    temporary.exists = true;

    {
        UniqueHandle file(
            CreateFileA(temporary.path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid())
            return WriteTriggerResult::CouldNotCreate;
        if (GetFileType(file.Get()) != FILE_TYPE_DISK)
            return WriteTriggerResult::CouldNotCreate;
        if (!steps.writeBytes(file.Get(), &header, sizeof header))
            return WriteTriggerResult::WriteFailed;
        if (!steps.writeBytes(file.Get(), body.data(), static_cast<DWORD>(bodyLength)))
            return WriteTriggerResult::WriteFailed;
        // On the disk before the rename: otherwise a power cut soon after
        // the save can leave the renamed file empty or cut short, with the
        // old trigger already gone.
        if (!steps.flush(file.Get()))
            return WriteTriggerResult::WriteFailed;
        if (!file.Reset())
            return WriteTriggerResult::WriteFailed;
    }
    DWORD kept = AttributesToKeep(targetAttributes);
    if (kept != 0 && !SetFileAttributesA(temporary.path, kept))
        return WriteTriggerResult::CouldNotCreate;

    // One step from the old trigger to the new one: either the rename
    // happens and the target holds every new byte, or the target is
    // untouched. Write-through: the rename itself is on the disk when it
    // returns. (ReplaceFile would also keep the old file's ACL and streams,
    // but takes several steps that can stop half-way with the old file
    // already gone; under Wine it ignores its flags and keeps nothing.)
    if (!MoveFileExA(temporary.path, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return WriteTriggerResult::CouldNotCreate;
    temporary.exists = false;
    return WriteTriggerResult::Success;
}

WriteTriggerResult WriteTriggerFile(const char* path, const TriggerHeader& header, std::string_view body)
{
    return WriteTriggerFileUsing(TriggerWriteSteps{}, path, header, body);
}
