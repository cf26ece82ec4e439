// What a save refuses and the words it says it in: the editor's message
// boxes and trigtool's write give exactly these.
#include "save_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Shown(const SaveMessage* message)
{
    // A null message is how a rule accepts its text; a null caption is shown as "(file name)", so
    // that the table tells it from the fixed captions.
    if (!message)
        return "accepted";
    return std::string(message->caption ? message->caption : "(file name)") + ": " + message->text;
}

TEST(NativeSaveRules, EachFieldRefusesExactlyItsFaults)
{
    struct Case {
        const SaveMessage* (*rule)(std::string_view);
        const char* field;
        std::string text;
        const char* shown;
    };
    // Only an empty field, and a ':' in the name, are refused. A blank description or a text of
    // just a line break passes, since nothing is trimmed. The name of 255 bytes is the longest
    // that fits its 256-byte field with a NUL.
    const Case cases[] = {
        {RefuseTriggerName, "name", "", "User error: Name field can't be empty!"},
        {RefuseTriggerName, "name", "a:b", "User error: Name field can't contain ':'!"},
        {RefuseTriggerName, "name", ":", "User error: Name field can't contain ':'!"},
        {RefuseTriggerName, "name", "rules", "accepted"},
        {RefuseTriggerName, "name", "two words|$", "accepted"},
        {RefuseTriggerName, "name", std::string(255, 'n'), "accepted"},
        {RefuseTriggerDescription, "description", "", "User error: Description field can't be empty!"},
        {RefuseTriggerDescription, "description", "a:b", "accepted"},
        {RefuseTriggerDescription, "description", " ", "accepted"},
        {RefuseTriggerText, "text", "", "User error: Trigger text field can't be empty!"},
        {RefuseTriggerText, "text", "a:b", "accepted"},
        {RefuseTriggerText, "text", "\r\n", "accepted"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(c.rule(c.text)), c.shown) << c.field << " \"" << c.text << "\"";
}

TEST(NativeSaveRules, EachWriteResultHasItsMessage)
{
    struct Case {
        WriteTriggerResult result;
        const char* shown;
    };
    // Success is the one result without a caption of its own.
    const Case cases[] = {
        {WriteTriggerResult::Success, "(file name): Saved successfully."},
        {WriteTriggerResult::CouldNotCreate, "Error: Could not create file!"},
        {WriteTriggerResult::WriteFailed, "Error: Error while writing file!"},
    };
    for (const Case& c : cases) {
        // SaveResultMessage returns by value, while Shown takes a pointer, so the message needs a
        // named object to live in.
        SaveMessage message = SaveResultMessage(c.result);
        EXPECT_EQ(Shown(&message), c.shown) << static_cast<int>(c.result);
    }
    // Running out of memory has a message but no row above, as it is a constant and not looked up
    // by result.
    EXPECT_EQ(Shown(&SAVE_OUT_OF_MEMORY), "Error: Out of memory!");
}

}  // namespace
