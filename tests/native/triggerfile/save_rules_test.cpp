// What a save refuses and the words it says it in: the editor's message
// boxes and trigtool's write give exactly these.
#include "save_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Puts a save message into one string, caption, colon and text, so the tables below compare the
// exact words. A rule accepts by returning null, which becomes "accepted", and a message without a
// caption shows "(file name)" in its place. The single rules, the write results and the ordered
// check of a whole trigger pass their messages through here. The last test needs no words: it
// compares the finished head byte by byte.
std::string Shown(const SaveMessage* message)
{
    if (!message)
        return "accepted";
    return std::string(message->caption ? message->caption : "(file name)") + ": " + message->text;
}

TEST(NativeSaveRules, EachFieldRefusesExactlyItsFaults)
{
    struct Case {
        // A plain function pointer, so one loop can run all three rules.
        const SaveMessage* (*rule)(std::string_view);
        const char* field;
        std::string text;
        const char* shown;
    };
    // Of the three fields the name alone refuses ':'; "a:b" passes as a description and as a text.
    // Blank is not empty, so " " and "\r\n" pass too. A name of 255 letters still leaves one byte
    // of its 256-byte field for the NUL.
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
    // Success is a message like the failures, but with no caption of its own.
    const Case cases[] = {
        {WriteTriggerResult::Success, "(file name): Saved successfully."},
        {WriteTriggerResult::CouldNotCreate, "Error: Could not create file!"},
        {WriteTriggerResult::WriteFailed, "Error: Error while writing file!"},
    };
    for (const Case& c : cases) {
        // Shown takes a pointer, so the message stays in a local while it is compared.
        SaveMessage message = SaveResultMessage(c.result);
        EXPECT_EQ(Shown(&message), c.shown) << static_cast<int>(c.result);
    }
    // Running out of memory has no row in the table above, so its message is compared by itself.
    EXPECT_EQ(Shown(&SAVE_OUT_OF_MEMORY), "Error: Out of memory!");
}

// The one order of a save's checks: a text the caller could not spell stops
// it at that text as a failed check does, and the first of the two in the
// order name, description, title, text is the one told.
TEST(NativeSaveRules, TheChecksStopAtTheFirstFaultInTheirOrder)
{
    // The false flag marks a text that could not be spelt. It is told as "not spelt", not as a
    // fault found by the field's own rule.
    const TextToSave unspelt{"", false};
    struct Case {
        const char* what;
        TriggerToSave trigger;
        const char* stop;
    };
    // Rows with two faults pin the order: "a:b" before an unspelt description stops at the name.
    // The title has no rule on its content, so an empty one is accepted and it can stop a save
    // only by being unspelt.
    const Case cases[] = {
        {"every text sound", {{"rules"}, {"about"}, {"Rules"}, {"Be nice."}}, "accepted"},
        {"no title", {{"rules"}, {"about"}, {""}, {"Be nice."}}, "accepted"},
        {"all empty", {{""}, {""}, {""}, {""}}, "name: User error: Name field can't be empty!"},
        {"a name not spelt, the rest empty", {unspelt, {""}, {""}, {""}}, "name: not spelt"},
        {"a ':' before an unspelt description",
         {{"a:b"}, unspelt, {""}, {""}},
         "name: User error: Name field can't contain ':'!"},
        {"a description not spelt", {{"rules"}, unspelt, unspelt, unspelt}, "description: not spelt"},
        {"an empty description before an unspelt title",
         {{"rules"}, {""}, unspelt, {""}},
         "description: User error: Description field can't be empty!"},
        {"a title not spelt before an empty text", {{"rules"}, {"about"}, unspelt, {""}}, "title: not spelt"},
        {"a title not spelt before an unspelt text", {{"rules"}, {"about"}, unspelt, unspelt}, "title: not spelt"},
        {"a text not spelt", {{"rules"}, {"about"}, {""}, unspelt}, "text: not spelt"},
        {"an empty text",
         {{"rules"}, {"about"}, {"Rules"}, {""}},
         "text: User error: Trigger text field can't be empty!"},
    };
    // Indexed by the number of verdict.at, so the order here must be that of its enumerators.
    const char* const texts[] = {"name", "description", "title", "text"};
    for (const Case& c : cases) {
        SaveVerdict verdict = CheckTriggerToSave(c.trigger);
        // A stop has two kinds: with a message in refused when a rule failed, or with null there
        // when the text was not spelt.
        std::string stop = !verdict.stopped ? "accepted"
                                            : std::string(texts[static_cast<int>(verdict.at)]) + ": " +
                                                  (verdict.refused ? Shown(verdict.refused) : "not spelt");
        EXPECT_EQ(stop, c.stop) << c.what;
    }
}

// An accepted trigger's head holds its three texts, each ended by NULs to
// the end of its field.
TEST(NativeSaveRules, AnAcceptedTriggerHasItsHeadToWrite)
{
    // The longest text a field holds: 255 bytes and one NUL.
    const std::string longest(255, 'd');
    SaveVerdict verdict = CheckTriggerToSave({{"rules"}, {longest}, {""}, {"Be nice."}});
    // The head is compared only for an accepted trigger, so a stop ends the test here.
    ASSERT_FALSE(verdict.stopped);
    TriggerHeader expected;
    // Zeroing first gives the NULs after "rules", the one NUL after the 255 letters and the whole
    // empty title.
    std::memset(&expected, 0, sizeof expected);
    std::memcpy(expected.name, "rules", 5);
    std::memcpy(expected.description, longest.data(), longest.size());
    // Comparing the full struct, not its texts, also catches stray bytes left behind a NUL.
    EXPECT_EQ(std::memcmp(&verdict.header, &expected, sizeof expected), 0);
}

}  // namespace
