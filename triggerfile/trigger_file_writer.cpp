#include "trigger_file_writer.h"

#include "file_attributes.h"
#include "trigger_write_plan.h"
#include "win32_handles.h"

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

static_assert(ATTRIBUTE_READ_ONLY == FILE_ATTRIBUTE_READONLY && ATTRIBUTE_HIDDEN == FILE_ATTRIBUTE_HIDDEN &&
              ATTRIBUTE_SYSTEM == FILE_ATTRIBUTE_SYSTEM && ATTRIBUTE_FOLDER == FILE_ATTRIBUTE_DIRECTORY);

std::size_t CodePageUnits(std::string_view eightBit)
{
    int units = MultiByteToWideChar(CP_ACP, 0, eightBit.data(), static_cast<int>(eightBit.size()), nullptr, 0);
    return units > 0 ? static_cast<std::size_t>(units) : 0;
}

// What the path opens now, looked at without disturbing it.
WriteTarget LookAtTarget(const char* path)
{
    WriteTarget target;
    DWORD attributes = GetFileAttributesA(path);
    target.attributesKnown = attributes != INVALID_FILE_ATTRIBUTES;
    target.attributes = target.attributesKnown ? attributes : 0;
    UniqueHandle probe(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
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
    TriggerWritePlan plan = PlanTriggerWrite(path, body, CodePageUnits);
    if (plan.refusal != WriteTriggerResult::Success)
        return plan.refusal;
    JudgeWriteTarget(LookAtTarget(path), plan);
    if (plan.refusal != WriteTriggerResult::Success)
        return plan.refusal;

    TemporaryFile temporary;
    if (GetTempFileNameA(plan.temporaryFolder.c_str(), "trg", 0, temporary.path) == 0)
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
        if (!steps.writeBytes(file.Get(), body.data(), plan.bodyLength))
            return WriteTriggerResult::WriteFailed;
        // On the disk before the rename: otherwise a power cut soon after
        // the save can leave the renamed file empty or cut short, with the
        // old trigger already gone.
        if (!steps.flush(file.Get()))
            return WriteTriggerResult::WriteFailed;
        if (!file.Reset())
            return WriteTriggerResult::WriteFailed;
    }
    if (plan.attributesToKeep != 0 && !SetFileAttributesA(temporary.path, plan.attributesToKeep))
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
