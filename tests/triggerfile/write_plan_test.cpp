// How a write is planned from the path and from what the file system says
// about it: the name's length in UTF-16 units, the folder the new bytes go
// to first, and what the target's kind and attributes refuse or keep.
#include "file_attributes.h"
#include "trigger_write_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Code page 932's lead bytes: each starts a character of two bytes, which
// is one UTF-16 unit; every other byte is a character of its own.
std::size_t DoubleByteUnits(std::string_view eightBit)
{
    std::size_t units = 0;
    for (std::size_t at = 0; at < eightBit.size(); ++units) {
        unsigned char byte = static_cast<unsigned char>(eightBit[at]);
        bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        // A lead byte in last place has no partner and counts as one unit, which also keeps the
        // index from passing the end. The bytes 0x82 0xA0 'n' give 2 units: the first step skips
        // two bytes, the second one.
        at += lead && at + 1 < eightBit.size() ? 2 : 1;
    }
    return units;
}

// count hiragana "a" (0x82 0xA0), two bytes each.
std::string Kana(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "\x82\xA0";
    return text;
}

TEST(NativeWritePlan, ANameIsMeasuredInUtf16UnitsNotBytes)
{
    struct Case {
        const char* what;
        std::string path;
        bool tooLong;
    };
    // The limit lies between 255 and 256 units, and the rows sit on both sides of it. Kana(250)
    // with ".trig" is 250 + 5 = 255 units in 505 bytes, so a count of bytes would wrongly refuse
    // it. With "C:" in front, counting the drive too would give 257 and refuse a name that fits.
    const Case cases[] = {
        {"255 single-byte characters", std::string(250, 'n') + ".trig", false},
        {"256 single-byte characters", std::string(251, 'n') + ".trig", true},
        {"255 characters in 505 bytes", Kana(250) + ".trig", false},
        {"256 characters in 507 bytes", Kana(251) + ".trig", true},
        {"255 double-byte characters", Kana(255), false},
        {"128 characters in 256 bytes", Kana(128), false},
        {"only the last part counts", std::string(300, 'f') + "\\" + Kana(250) + ".trig", false},
        {"after a forward slash", "folder/" + std::string(251, 'n') + ".trig", true},
        {"after a drive's colon", "C:" + Kana(250) + ".trig", false},
        {"a drive's colon and 256", "C:" + std::string(256, 'n'), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameTooLongForAFile(c.path, DoubleByteUnits), c.tooLong)
            << c.what << " (" << c.path.size() << " bytes)";
}

TEST(NativeWritePlan, TheNameTheBodyAndTheFolderAreDecidedBeforeAnyLook)
{
    using namespace std::string_literals;
    struct Case {
        std::string path;
        std::string body;
        WriteTriggerResult refusal;
        uint32_t bodyLength;
        const char* folder;
    };
    // The folder keeps the meaning of the path: "C:rules.trig" lies in the current folder of drive
    // C, hence "C:." and not the root, while "\rules.trig" lies in the root and keeps its
    // backslash. A body with a NUL counts up to it, 6 bytes for "before".
    const Case cases[] = {
        {"rules.trig", "text", WriteTriggerResult::Success, 4, "."},
        {"rules.trig", "before\0after"s, WriteTriggerResult::Success, 6, "."},
        {"rules.trig", "", WriteTriggerResult::Success, 0, "."},
        {"C:rules.trig", "t", WriteTriggerResult::Success, 1, "C:."},
        {"\\rules.trig", "t", WriteTriggerResult::Success, 1, "\\"},
        {"hub\\Plugins\\Lumbrels\\rules.trig", "t", WriteTriggerResult::Success, 1, "hub\\Plugins\\Lumbrels"},
        {"hub/rules.trig", "t", WriteTriggerResult::Success, 1, "hub"},
        {Kana(251) + ".trig", "t", WriteTriggerResult::CouldNotCreate, 1, ""},
    };
    for (const Case& c : cases) {
        TriggerWritePlan plan = PlanTriggerWrite(c.path, c.body, DoubleByteUnits);
        EXPECT_EQ(plan.refusal, c.refusal) << c.path;
        // Checked for the refused name too: its row expects a length of 1.
        EXPECT_EQ(plan.bodyLength, c.bodyLength) << c.path;
        // A refused plan has no folder to promise, so the empty one in the last row is not
        // compared.
        if (plan.refusal == WriteTriggerResult::Success) {
            EXPECT_EQ(plan.temporaryFolder, c.folder) << c.path;
        }
    }
}

TEST(NativeWritePlan, WhatThePathOpensRefusesTheWriteOrPassesAttributesOn)
{
    struct Case {
        const char* what;
        WriteTarget target;
        WriteTriggerResult refusal;
        uint32_t kept;
    };
    // An attribute that must not be passed on: a target with hidden and archive set leaves only
    // hidden to keep.
    constexpr uint32_t ARCHIVE = 0x20;
    // Read-only refuses a disk file even when it is hidden as well, and a device is refused
    // whether or not it has attributes. The last row could not be opened but its attributes were
    // still found: the judgement alone does not refuse it, and the system mark is kept for the new
    // file.
    const Case cases[] = {
        {"nothing there", {WriteTargetKind::Nothing, false, 0}, WriteTriggerResult::Success, 0},
        {"a plain trigger", {WriteTargetKind::DiskFile, true, ARCHIVE}, WriteTriggerResult::Success, 0},
        {"a hidden trigger",
         {WriteTargetKind::DiskFile, true, ATTRIBUTE_HIDDEN | ARCHIVE},
         WriteTriggerResult::Success,
         ATTRIBUTE_HIDDEN},
        {"a hidden system trigger",
         {WriteTargetKind::DiskFile, true, ATTRIBUTE_HIDDEN | ATTRIBUTE_SYSTEM},
         WriteTriggerResult::Success,
         ATTRIBUTE_HIDDEN | ATTRIBUTE_SYSTEM},
        {"a read-only trigger",
         {WriteTargetKind::DiskFile, true, ATTRIBUTE_READ_ONLY},
         WriteTriggerResult::CouldNotCreate,
         0},
        {"a read-only hidden trigger",
         {WriteTargetKind::DiskFile, true, ATTRIBUTE_READ_ONLY | ATTRIBUTE_HIDDEN},
         WriteTriggerResult::CouldNotCreate,
         0},
        {"a folder", {WriteTargetKind::Folder, true, ATTRIBUTE_FOLDER}, WriteTriggerResult::CouldNotCreate, 0},
        {"a device", {WriteTargetKind::NotADiskFile, true, ARCHIVE}, WriteTriggerResult::CouldNotCreate, 0},
        {"a device without attributes",
         {WriteTargetKind::NotADiskFile, false, 0},
         WriteTriggerResult::CouldNotCreate,
         0},
        {"held so that it cannot be opened",
         {WriteTargetKind::Nothing, true, ATTRIBUTE_SYSTEM},
         WriteTriggerResult::Success,
         ATTRIBUTE_SYSTEM},
    };
    for (const Case& c : cases) {
        // Judging changes the plan, so each row gets a new one. Its path and body are acceptable
        // by themselves, which means a refusal can come only from the target.
        TriggerWritePlan plan = PlanTriggerWrite("rules.trig", "text", DoubleByteUnits);
        JudgeWriteTarget(c.target, plan);
        EXPECT_EQ(plan.refusal, c.refusal) << c.what;
        // The zeros listed for refused rows are not checked, since nothing will be written that
        // could take the attributes.
        if (plan.refusal == WriteTriggerResult::Success) {
            EXPECT_EQ(plan.attributesToKeep, c.kept) << c.what;
        }
    }
}

}  // namespace
