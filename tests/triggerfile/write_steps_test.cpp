// A planned write carried out over a folder in memory, with each call of
// the file system failing in turn: the result it gives, the target as it
// was, and no temporary file left behind or left open.
#include "file_attributes.h"
#include "trigger_write_plan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// One value for each call that can report failure. Writing has two, because the same function
// stores first the head and then the body; Remove has none, because it returns nothing.
enum class Step { None, MakeTemporary, Open, WriteHead, WriteBody, Flush, Close, SetAttributes, Rename };

struct MemoryDisk {
    std::map<std::string, std::string> files;
    std::map<std::string, uint32_t> attributes;
    Step failing = Step::None;
    // Counts calls of Write, failed ones too, and so tells the head from the body.
    int writes = 0;
    int open = 0;  // files open now
    std::string written;
};

MemoryDisk& Disk(void* context)
{
    // The context must be the MemoryDisk given as the first member of the calls; the cast cannot
    // check that.
    return *static_cast<MemoryDisk*>(context);
}

bool MakeTemporary(void* context, const char* folder, char (&temporary)[TEMPORARY_PATH_SIZE])
{
    if (Disk(context).failing == Step::MakeTemporary)
        return false;
    // The folder "hub" gives "hub\trg1.tmp". The parameter is a reference to an array, so sizeof
    // yields the whole buffer and not the size of a pointer.
    std::snprintf(temporary, sizeof temporary, "%s\\trg1.tmp", folder);
    // The file exists from this moment, so a failure to open it already leaves something to
    // remove.
    Disk(context).files[temporary] = "";
    return true;
}

void* Open(void* context, const char* path)
{
    if (Disk(context).failing == Step::Open)
        return nullptr;
    // Only a successful open is counted; closing after a failed one would bring the count to -1
    // and fail the test.
    ++Disk(context).open;
    // The address of the map's string serves as the handle. It stays valid while other entries
    // come and go, but not once this one is erased by Rename or Remove.
    return &Disk(context).files[path];
}

bool Write(void* context, void* file, const void* data, uint32_t size)
{
    MemoryDisk& disk = Disk(context);
    // The first call compares against WriteHead and later ones against WriteBody. A failing call
    // appends nothing.
    if (disk.failing == (disk.writes++ == 0 ? Step::WriteHead : Step::WriteBody))
        return false;
    static_cast<std::string*>(file)->append(static_cast<const char*>(data), size);
    return true;
}

bool Flush(void* context, void*)
{
    return Disk(context).failing != Step::Flush;
}

bool Close(void* context, void*)
{
    // The count drops even when the close reports failure, so closing a second time after such a
    // failure would show as -1.
    --Disk(context).open;
    return Disk(context).failing != Step::Close;
}

bool SetAttributes(void* context, const char* path, uint32_t attributes)
{
    if (Disk(context).failing == Step::SetAttributes)
        return false;
    Disk(context).attributes[path] = attributes;
    return true;
}

bool Rename(void* context, const char* from, const char* to)
{
    MemoryDisk& disk = Disk(context);
    if (disk.failing == Step::Rename)
        return false;
    disk.files[to] = disk.files[from];
    disk.files.erase(from);
    // The target takes over the temporary's attributes, so the hidden mark survives only if it was
    // set before the rename.
    disk.attributes[to] = disk.attributes[from];
    disk.attributes.erase(from);
    return true;
}

void Remove(void* context, const char* path)
{
    Disk(context).files.erase(path);
    Disk(context).attributes.erase(path);
}

TEST(WriteSteps, EveryFailureLeavesTheOldTriggerAndNoTemporary)
{
    struct Case {
        Step failing;
        WriteTriggerResult result;
    };
    // Trouble with the bytes themselves, up to and including the close, gives WriteFailed; trouble
    // with making, opening, marking or renaming the file gives CouldNotCreate.
    const Case cases[] = {
        {Step::None, WriteTriggerResult::Success},          {Step::MakeTemporary, WriteTriggerResult::CouldNotCreate},
        {Step::Open, WriteTriggerResult::CouldNotCreate},   {Step::WriteHead, WriteTriggerResult::WriteFailed},
        {Step::WriteBody, WriteTriggerResult::WriteFailed}, {Step::Flush, WriteTriggerResult::WriteFailed},
        {Step::Close, WriteTriggerResult::WriteFailed},     {Step::SetAttributes, WriteTriggerResult::CouldNotCreate},
        {Step::Rename, WriteTriggerResult::CouldNotCreate},
    };
    TriggerHeader header;
    SetTriggerFieldText(header.name, "rules");
    SetTriggerFieldText(header.description, "Shows the rules");
    SetTriggerFieldText(header.userCommandTitle, "");
    const std::string target = "hub\\rules.trig";
    const std::string newBytes = std::string(reinterpret_cast<const char*>(&header), sizeof header) + "Be nice.";
    for (const Case& c : cases) {
        MemoryDisk disk;
        disk.files[target] = "the old trigger";
        disk.attributes[target] = ATTRIBUTE_HIDDEN;
        disk.failing = c.failing;
        // Flush and Close have the same signature, so swapping them would still compile; the order
        // must follow the struct's members.
        TriggerWriteCalls calls{&disk, MakeTemporary, Open, Write, Flush, Close, SetAttributes, Rename, Remove};
        TriggerWritePlan plan = PlanTriggerWrite(target, "Be nice.", [](std::string_view text) { return text.size(); });
        // The target is described by hand and has to agree with the attributes put on the disk
        // above.
        JudgeWriteTarget(WriteTarget{WriteTargetKind::DiskFile, true, ATTRIBUTE_HIDDEN}, plan);

        WriteTriggerResult result = CarryOutTriggerWrite(calls, plan, target.c_str(), header, "Be nice.");
        int step = static_cast<int>(c.failing);
        EXPECT_EQ(result, c.result) << "failing step " << step;
        EXPECT_EQ(disk.open, 0) << "failing step " << step << ": a file left open";
        // One entry is right in both outcomes: after success the temporary has become the target,
        // after failure it has been removed.
        ASSERT_EQ(disk.files.size(), 1u) << "failing step " << step << ": a temporary left behind";
        bool written = c.failing == Step::None;
        EXPECT_EQ(disk.files[target], written ? newBytes : "the old trigger") << "failing step " << step;
        EXPECT_EQ(disk.attributes[target], ATTRIBUTE_HIDDEN) << "failing step " << step;
    }
}

TEST(WriteSteps, ARefusedPlanTouchesNothing)
{
    MemoryDisk disk;
    disk.files["NUL.trig"] = "";
    TriggerWriteCalls calls{&disk, MakeTemporary, Open, Write, Flush, Close, SetAttributes, Rename, Remove};
    TriggerWritePlan plan = PlanTriggerWrite("NUL.trig", "text", [](std::string_view text) { return text.size(); });
    JudgeWriteTarget(WriteTarget{WriteTargetKind::NotADiskFile, false, 0}, plan);
    TriggerHeader header{};
    EXPECT_EQ(CarryOutTriggerWrite(calls, plan, "NUL.trig", header, "text"), WriteTriggerResult::CouldNotCreate);
    // The one entry is NUL.trig itself, so no temporary was made.
    EXPECT_EQ(disk.files.size(), 1u);
    EXPECT_EQ(disk.writes, 0);
}

}  // namespace
