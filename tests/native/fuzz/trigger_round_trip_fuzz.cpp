// A trigger written, then read back: any four texts set into a head as the
// editor and trigtool set them, the write planned for a path and a target
// the file system describes and carried out by the writer over a folder in
// memory, the file it leaves read through the reader. The plan must refuse exactly a name of more than 255 UTF-16
// units (counted here as a double-byte code page counts them), a folder, a
// device and a read-only file, and pass on a hidden or system attribute. Each field must read back as its text cut at its
// first NUL and at 255 bytes, with the rest of its 256 bytes zero; the text
// as its bytes before the first NUL; the file must be alone in the folder,
// with the attributes kept and 768 + the text's bytes long; and the folder
// check must never say of such a file that a field fills its 256 bytes.
// The input also chooses one of the writer's file calls to fail (making or
// opening the temporary, either write, the flush, the close, setting the
// attributes, the rename): the write must then give that call's refusal,
// leave the old file as it was (or no file where there was none), leave no
// temporary behind and close what it opened exactly once.
#include "fuzz_check.h"
#include "memory_file.h"
#include "file_attributes.h"
#include "trigger_file.h"
#include "trigger_warnings.h"
#include "trigger_write_plan.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// What a field holds of text: up to its first NUL, at most 255 bytes.
std::string FieldModel(const std::string& text)
{
    return text.substr(0, std::min<std::size_t>(text.find('\0'), 255));
}

void CheckField(const char (&field)[TRIGGER_FIELD_SIZE], const std::string& text)
{
    const std::string expected = FieldModel(text);
    FUZZ_CHECK(TriggerFieldText(field) == expected);
    FUZZ_CHECK(std::memcmp(field, expected.data(), expected.size()) == 0);
    for (std::size_t at = expected.size(); at < TRIGGER_FIELD_SIZE; ++at)
        FUZZ_CHECK(field[at] == '\0');
}

std::string NoCodePageSpelling(char32_t)
{
    return {};
}

// A double-byte code page's count: a lead byte (0x81-0x9F, 0xE0-0xFC) and
// the byte after it are one character, one UTF-16 unit; any other byte is
// one.
bool Lead(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

std::size_t DoubleByteUnits(std::string_view text)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < text.size(); ++at, ++units)
        if (Lead(static_cast<unsigned char>(text[at])) && at + 1 < text.size())
            ++at;
    return units;
}

// The plan's answer, by the rules written out here.
WriteTriggerResult ExpectedRefusal(std::string_view fileName, const WriteTarget& target)
{
    if (DoubleByteUnits(fileName) > 255)
        return WriteTriggerResult::CouldNotCreate;
    if (target.kind == WriteTargetKind::Folder || target.kind == WriteTargetKind::NotADiskFile)
        return WriteTriggerResult::CouldNotCreate;
    if (target.attributesKnown && (target.attributes & ATTRIBUTE_READ_ONLY) != 0)
        return WriteTriggerResult::CouldNotCreate;
    return WriteTriggerResult::Success;
}

// The writer's file calls, of which the input makes one fail.
enum class FailingCall { None, MakeTemporary, Open, HeaderWrite, BodyWrite, Flush, Close, SetAttributes, Rename };

// The refusal a failed call must give, by the rules written out here:
// nothing could be made or put in place, or the bytes did not all reach the
// disk. A call the write never makes (the attributes when none are kept)
// fails nothing.
WriteTriggerResult ExpectedAfterFailure(FailingCall failing, uint32_t attributesToKeep)
{
    switch (failing) {
    case FailingCall::None:
        return WriteTriggerResult::Success;
    case FailingCall::MakeTemporary:
    case FailingCall::Open:
    case FailingCall::Rename:
        return WriteTriggerResult::CouldNotCreate;
    case FailingCall::SetAttributes:
        return attributesToKeep != 0 ? WriteTriggerResult::CouldNotCreate : WriteTriggerResult::Success;
    case FailingCall::HeaderWrite:
    case FailingCall::BodyWrite:
    case FailingCall::Flush:
    case FailingCall::Close:
        return WriteTriggerResult::WriteFailed;
    }
    return WriteTriggerResult::Success;
}

// The writer's calls over a folder in memory: a file is its bytes by path,
// its attributes beside. The failing call fails once, as the platform's do:
// a failed write may have written part of its bytes, a failed close has
// still let the file go.
struct MemoryDisk {
    std::map<std::string, std::string> files;
    std::map<std::string, uint32_t> attributes;
    FailingCall failing = FailingCall::None;
    std::size_t partOfAFailedWrite = 0;  // the bytes a failed write still writes
    int writes = 0;
    int opened = 0;
    int closed = 0;
    std::string* openFile = nullptr;
};

MemoryDisk& Disk(void* context)
{
    return *static_cast<MemoryDisk*>(context);
}

TriggerWriteCalls MemoryDiskCalls(MemoryDisk& disk)
{
    return {
        &disk,
        [](void* context, const char* folder, char(&temporary)[TEMPORARY_PATH_SIZE]) {
            if (Disk(context).failing == FailingCall::MakeTemporary)
                return false;
            std::snprintf(temporary, sizeof temporary, "%s\\trg1.tmp", folder);
            Disk(context).files[temporary].clear();
            return true;
        },
        [](void* context, const char* path) -> void* {
            MemoryDisk& disk = Disk(context);
            FUZZ_CHECK(disk.files.count(path) == 1);  // the temporary just made
            FUZZ_CHECK(disk.openFile == nullptr);
            if (disk.failing == FailingCall::Open)
                return nullptr;
            ++disk.opened;
            disk.openFile = &disk.files[path];
            return disk.openFile;
        },
        [](void* context, void* file, const void* data, uint32_t size) {
            MemoryDisk& disk = Disk(context);
            FUZZ_CHECK(file == disk.openFile);
            const FailingCall thisWrite = disk.writes++ == 0 ? FailingCall::HeaderWrite : FailingCall::BodyWrite;
            if (disk.failing == thisWrite) {
                static_cast<std::string*>(file)->append(static_cast<const char*>(data),
                                                        std::min<std::size_t>(size, disk.partOfAFailedWrite));
                return false;
            }
            static_cast<std::string*>(file)->append(static_cast<const char*>(data), size);
            return true;
        },
        [](void* context, void* file) {
            FUZZ_CHECK(file == Disk(context).openFile);
            return Disk(context).failing != FailingCall::Flush;
        },
        [](void* context, void* file) {
            MemoryDisk& disk = Disk(context);
            FUZZ_CHECK(file == disk.openFile);
            disk.openFile = nullptr;
            ++disk.closed;
            return disk.failing != FailingCall::Close;
        },
        [](void* context, const char* path, uint32_t attributes) {
            MemoryDisk& disk = Disk(context);
            FUZZ_CHECK(disk.openFile == nullptr);
            FUZZ_CHECK(disk.files.count(path) == 1);
            if (disk.failing == FailingCall::SetAttributes)
                return false;
            disk.attributes[path] = attributes;
            return true;
        },
        [](void* context, const char* from, const char* to) {
            MemoryDisk& disk = Disk(context);
            FUZZ_CHECK(disk.openFile == nullptr);  // no open file is renamed
            FUZZ_CHECK(disk.files.count(from) == 1);
            if (disk.failing == FailingCall::Rename)
                return false;
            disk.files[to] = std::move(disk.files[from]);
            disk.files.erase(from);
            disk.attributes[to] = disk.attributes[from];
            disk.attributes.erase(from);
            return true;
        },
        [](void* context, const char* path) {
            FUZZ_CHECK(Disk(context).openFile == nullptr);  // Windows removes no open file
            Disk(context).files.erase(path);
            Disk(context).attributes.erase(path);
        },
    };
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Up to 300 bytes, so that a field's cut at 255 is reached.
    const std::string name = input.ConsumeRandomLengthString(300);
    const std::string description = input.ConsumeRandomLengthString(300);
    const std::string title = input.ConsumeRandomLengthString(300);
    // The file's name: the command word's bytes without separators, or of
    // up to 300 two-byte characters, 600 bytes.
    std::string fileName;
    if (input.ConsumeBool()) {
        fileName.assign(input.ConsumeIntegralInRange<std::size_t>(0, 600), '\x82');
        for (std::size_t at = 1; at < fileName.size(); at += 2)
            fileName[at] = 'A';
    } else {
        fileName = name.substr(0, name.find_first_of(std::string_view("\\/:\0", 4)));
    }
    fileName += ".trig";
    const std::string folder = input.PickValueInArray({"", "Plugins\\Lumbrels\\", "C:", "\\", "a/b/"});
    WriteTarget target;
    target.kind = input.PickValueInArray(
        {WriteTargetKind::Nothing, WriteTargetKind::DiskFile, WriteTargetKind::Folder, WriteTargetKind::NotADiskFile});
    target.attributesKnown = input.ConsumeBool();
    target.attributes = input.ConsumeIntegral<uint8_t>();
    MemoryDisk disk;
    disk.failing = input.PickValueInArray({FailingCall::None, FailingCall::MakeTemporary, FailingCall::Open,
                                           FailingCall::HeaderWrite, FailingCall::BodyWrite, FailingCall::Flush,
                                           FailingCall::Close, FailingCall::SetAttributes, FailingCall::Rename});
    disk.partOfAFailedWrite = input.ConsumeIntegralInRange<std::size_t>(0, TRIGGER_HEADER_SIZE + 1);
    const std::string text = input.ConsumeRemainingBytesAsString();

    const std::string path = folder + fileName;
    TriggerWritePlan plan = PlanTriggerWrite(path, text, DoubleByteUnits);
    if (plan.refusal == WriteTriggerResult::Success)
        JudgeWriteTarget(target, plan);
    FUZZ_CHECK(plan.refusal == ExpectedRefusal(fileName, target));
    if (plan.refusal != WriteTriggerResult::Success)
        return 0;
    FUZZ_CHECK(plan.bodyLength == text.substr(0, text.find('\0')).size());
    FUZZ_CHECK(plan.attributesToKeep ==
               (target.attributesKnown ? target.attributes & (ATTRIBUTE_HIDDEN | ATTRIBUTE_SYSTEM) : 0u));
    FUZZ_CHECK(!plan.temporaryFolder.empty());

    TriggerHeader written;
    std::memset(&written, 0x5A, sizeof written);  // what was there before is never kept
    SetTriggerFieldText(written.name, name);
    SetTriggerFieldText(written.description, description);
    SetTriggerFieldText(written.userCommandTitle, title);
    if (target.kind == WriteTargetKind::DiskFile) {
        disk.files[path] = "the old trigger";
        disk.attributes[path] = target.attributes;
    }
    const MemoryDisk before = disk;
    const WriteTriggerResult result = CarryOutTriggerWrite(MemoryDiskCalls(disk), plan, path.c_str(), written, text);
    FUZZ_CHECK(result == ExpectedAfterFailure(disk.failing, plan.attributesToKeep));
    FUZZ_CHECK(disk.openFile == nullptr && disk.closed == disk.opened && disk.opened <= 1);
    if (result != WriteTriggerResult::Success) {
        // The old trigger as it was, or still no file; no temporary.
        FUZZ_CHECK(disk.files == before.files);
        FUZZ_CHECK(disk.attributes == before.attributes);
        return 0;
    }
    FUZZ_CHECK(disk.files.size() == 1 && disk.files.count(path) == 1);
    FUZZ_CHECK(disk.attributes[path] == plan.attributesToKeep);
    const std::string& bytes = disk.files[path];
    FUZZ_CHECK(bytes.size() == TRIGGER_HEADER_SIZE + plan.bodyLength);

    MemoryFile file{bytes};
    TriggerFile read;
    FUZZ_CHECK(ReadTrigger(MemoryFileSource(file), read));
    CheckField(read.header.name, name);
    CheckField(read.header.description, description);
    CheckField(read.header.userCommandTitle, title);
    FUZZ_CHECK(read.body == text.substr(0, text.find('\0')));

    const HubCodePage codePage{1252, NoCodePageSpelling};
    for (const TriggerWarningNote& note : TriggerWarnings(EntryNaming{}, read.header, read.body, codePage))
        FUZZ_CHECK(note.kind != TriggerWarning::FieldWithoutEnd);
    return 0;
}
