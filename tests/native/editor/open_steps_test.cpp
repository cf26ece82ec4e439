// What Load makes of the chosen file: the folder Save writes into from then
// on, and the one-line fields' texts, a field of 256 bytes without its NUL
// ending at its 255th.
#include "open_steps.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(NativeOpenSteps, SaveMovesIntoTheFolderOfTheChosenFile)
{
    struct Case {
        const char* path;
        std::size_t folderLength;
        std::size_t folder;  // the bytes of path to move into
    };
    const Case cases[] = {
        {"C:\\hub\\Plugins\\Lumbrels\\rules.trig", 24, 24},
        {"D:\\rules.trig", 3, 3},
        {"\\\\server\\share\\rules.trig", 15, 15},
        {"rules.trig", 0, 0},
        {"C:\\odd", 6, 0},  // an offset that leaves no file name is no folder to move into
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderOfChosenFile(c.path, c.folderLength), c.folder) << c.path;
}

TEST(NativeOpenSteps, TheFieldsTakeEachHeaderFieldsTextOnly)
{
    TriggerFile trigger;
    std::memset(&trigger.header, 0, sizeof trigger.header);
    std::memset(trigger.header.name, 'n', sizeof trigger.header.name);  // no NUL at all
    std::strcpy(trigger.header.description, "Shows the rules");
    std::strcpy(trigger.header.description + 20, "left after the NUL");
    trigger.body = "Be nice.";
    LoadedFields fields = FieldsOfTrigger(trigger);
    EXPECT_EQ(fields.name, std::string(255, 'n'));
    EXPECT_STREQ(fields.description, "Shows the rules");
    EXPECT_STREQ(fields.title, "");
}

}  // namespace
