#include "trigger_write_plan.h"

#include "file_attributes.h"

#include <exception>
#include <limits>
#include <utility>

namespace {

// Where the folder part of path ends: at its last separator, npos when
// it has none.
std::size_t LastSeparator(std::string_view path)
{
    return path.find_last_of("\\/:");
}

// The temporary file, removed unless it took the target's place.
struct Temporary {
    const TriggerWriteCalls& calls;
    char path[TEMPORARY_PATH_SIZE] = {};
    bool exists = false;
    ~Temporary()
    {
        if (exists)
            calls.remove(calls.context, path);
    }
};

// The open temporary, closed on every way out that did not close it.
struct OpenFile {
    const TriggerWriteCalls& calls;
    void* file;
    ~OpenFile()
    {
        if (file)
            calls.close(calls.context, file);
    }
};

}  // namespace

// Windows refuses a longer name. Wine instead stores it cut to 255 bytes
// (no longer ending in ".trig") and reports success; so such a name is
// refused here, before anything is written, alike everywhere. The limit is
// in UTF-16 units, not bytes: 255 characters of a double-byte code page
// take up to 510 bytes and are one name.
bool NameTooLongForAFile(std::string_view path, Utf16UnitsFunction unitsOf)
{
    std::size_t cut = LastSeparator(path);
    std::string_view name = cut == std::string_view::npos ? path : path.substr(cut + 1);
    if (name.size() <= LONGEST_NAME_UNITS)
        return false;  // one byte is at least one unit
    return unitsOf(name) > LONGEST_NAME_UNITS;
}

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

TriggerWritePlan PlanTriggerWrite(std::string_view path, std::string_view body, Utf16UnitsFunction unitsOf)
{
    TriggerWritePlan plan;
    std::size_t bodyLength = body.find('\0');
    if (bodyLength == std::string_view::npos)
        bodyLength = body.size();
    if (bodyLength > std::numeric_limits<uint32_t>::max()) {
        plan.refusal = WriteTriggerResult::WriteFailed;  // one write call takes at most this much
        return plan;
    }
    plan.bodyLength = static_cast<uint32_t>(bodyLength);
    if (NameTooLongForAFile(path, unitsOf)) {
        plan.refusal = WriteTriggerResult::CouldNotCreate;
        return plan;
    }
    try {
        plan.temporaryFolder = FolderOf(path);
    } catch (const std::exception&) {
        plan.refusal = WriteTriggerResult::CouldNotCreate;
    }
    return plan;
}

void JudgeWriteTarget(const WriteTarget& target, TriggerWritePlan& plan)
{
    // A name such as NUL.trig or COM1.trig can open a device rather than a
    // file: writing "there" would report success and store nothing.
    if (target.kind == WriteTargetKind::Folder || target.kind == WriteTargetKind::NotADiskFile) {
        plan.refusal = WriteTriggerResult::CouldNotCreate;
        return;
    }
    if (!target.attributesKnown)
        return;
    // Read-only files may not be replaced; Windows refuses the rename for
    // them, and this keeps the same answer on file systems that would allow it.
    if (target.attributes & ATTRIBUTE_READ_ONLY) {
        plan.refusal = WriteTriggerResult::CouldNotCreate;
        return;
    }
    // How the operator keeps the trigger: a hidden or system one stays so.
    plan.attributesToKeep = target.attributes & (ATTRIBUTE_HIDDEN | ATTRIBUTE_SYSTEM);
}

WriteTriggerResult CarryOutTriggerWrite(const TriggerWriteCalls& calls, const TriggerWritePlan& plan, const char* path,
                                        const TriggerHeader& header, std::string_view body)
{
    if (plan.refusal != WriteTriggerResult::Success)
        return plan.refusal;
    Temporary temporary{calls};
    if (!calls.makeTemporary(calls.context, plan.temporaryFolder.c_str(), temporary.path))
        return WriteTriggerResult::CouldNotCreate;
    temporary.exists = true;
    {
        OpenFile file{calls, calls.open(calls.context, temporary.path)};
        if (!file.file)
            return WriteTriggerResult::CouldNotCreate;
        if (!calls.write(calls.context, file.file, &header, sizeof header))
            return WriteTriggerResult::WriteFailed;
        if (!calls.write(calls.context, file.file, body.data(), plan.bodyLength))
            return WriteTriggerResult::WriteFailed;
        // On the disk before the rename: otherwise a power cut soon after
        // the save can leave the renamed file empty or cut short, with the
        // old trigger already gone.
        if (!calls.flush(calls.context, file.file))
            return WriteTriggerResult::WriteFailed;
        // A network folder may report a failed write only at the close.
        if (!calls.close(calls.context, std::exchange(file.file, nullptr)))
            return WriteTriggerResult::WriteFailed;
    }
    if (plan.attributesToKeep != 0 && !calls.setAttributes(calls.context, temporary.path, plan.attributesToKeep))
        return WriteTriggerResult::CouldNotCreate;
    // One step from the old trigger to the new one: either the rename
    // happens and the target holds every new byte, or the target is
    // untouched.
    if (!calls.rename(calls.context, temporary.path, path))
        return WriteTriggerResult::CouldNotCreate;
    temporary.exists = false;
    return WriteTriggerResult::Success;
}
