// Saving over a trigger that a third process holds open: the save reports
// "Could not create file!" and the old trigger stays byte for byte. (The
// editor's own tests hold the file from the test program, and cover a
// read-only target.)
#include "held_file.h"

#include "editor_ids.h"
#include "editor_test_support.h"

#include <gtest/gtest.h>

namespace {

using EditorSaveOverHeldFile = EditorTest;

TEST_F(EditorSaveOverHeldFile, AFileHeldByAnotherProcessIsKeptAsItWas)
{
    const FormTexts old = {"keep", "old description", "Old title", "old text\r\nsecond line"};
    struct Case {
        const char* holder;
        HolderSharing sharing;
        HolderAccess access;
    } cases[] = {
        {"a reader that shares nothing", HolderSharing::None, HolderAccess::Read},
        // Sharing reading and writing, but not deleting or renaming: the
        // new file cannot be put in its place.
        {"a writer that shares reading and writing", HolderSharing::ReadWrite, HolderAccess::Write},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteTrigger("keep.trig", old)) << c.holder;
        {
            FileHeldElsewhere holder;
            ASSERT_EQ(holder.Hold(scratch.Path() + "\\keep.trig", c.sharing, c.access), "") << c.holder;
            ASSERT_TRUE(FillForm(editor.form, {"keep", "new description", "", std::string(5000, 'n')})) << c.holder;
            EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE),
                      std::vector<MessageBoxContent>{EditorMessage("Could not create file!", "Error")})
                << c.holder;
            EXPECT_TRUE(holder.Release()) << c.holder;
        }
        std::string bytes;
        EXPECT_TRUE(ReadBytesFromFile("keep.trig", bytes)) << c.holder;
        EXPECT_EQ(bytes, TriggerBytes(old)) << c.holder;
        EXPECT_EQ(ListDirectory("."), "keep.trig") << c.holder << ": no temporary file left";
    }
}

}  // namespace
