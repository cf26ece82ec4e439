// What Save makes of the form's fields: the message that refuses them, in
// the form's order, or the header, text and file name it writes; one-line
// fields cut to what a header field holds, between whole characters.
#include "save_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Hiragana "a", two bytes in the native code page's double-byte part.
std::wstring Kana(std::size_t count)
{
    // The count is of characters, not bytes: 127 of them take 254 bytes, 128 take 256.
    return std::wstring(count, L'\u3042');
}

// The expected bytes of Kana(count), written out by hand so that the conversion is not checked
// against itself.
std::string KanaBytes(std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += "\x82\xA0";
    return bytes;
}

// "saved" is this test's own word for a plan without a refusal, so one comparison covers both
// outcomes; refused is tested before it is followed.
std::string Refusal(const SavePlan& plan)
{
    return plan.refused ? plan.refused->text : "saved";
}

TEST(NativeSaveSteps, TheFirstFaultInTheFormsOrderRefusesTheSave)
{
    struct Case {
        std::wstring name, description, title, text;
        const char* refusal;
    };
    // Rows with several faults pin the order: "a:b" with a description the code page lacks is
    // refused for its colon, and an empty description comes before a bad title. An empty title is
    // no fault.
    const Case cases[] = {
        {L"rules", L"Shows the rules", L"Rules", L"Be nice.", "saved"},
        {L"rules", L"Shows the rules", L"", L"Be nice.", "saved"},
        {L"", L"", L"", L"", "Name field can't be empty!"},
        {L"ru\u0436", L"", L"", L"", "Name field has characters this code page doesn't have!"},
        {L"a:b", L"\u0436", L"", L"", "Name field can't contain ':'!"},
        {L"rules", L"", L"\u0436", L"", "Description field can't be empty!"},
        {L"rules", L"\u0436", L"", L"", "Description field has characters this code page doesn't have!"},
        {L"rules", L"about", L"\u0436", L"", "User command title field has characters this code page doesn't have!"},
        {L"rules", L"about", L"", L"", "Trigger text field can't be empty!"},
        {L"rules", L"about", L"", L"a\u0436", "Trigger text field has characters this code page doesn't have!"},
        {L"r\u00e9gles", L"caf\u00e9 e\u0301", L"", L"\u00e9t\u00e9\r\n", "saved"},
    };
    for (const Case& c : cases) {
        SavePlan plan = PlanSave(EditorFields{c.name, c.description, c.title, c.text});
        // The name is narrowed unit by unit for the failure message only: U+0436 keeps just its
        // low byte and prints as "6".
        EXPECT_EQ(Refusal(plan), c.refusal) << std::string(c.name.begin(), c.name.end());
    }
}

// The box after a character the code page lacks: the field's refusal, then
// that character's code point and its line, counted in the whole field (far
// down a long text too, past the pieces it is searched in) as trigtool
// names one. Other refusals are their own text alone.
TEST(NativeSaveSteps, ACodePageRefusalNamesTheFirstMissingCharacterAndItsLine)
{
    const std::string lacks = " is a character the hub's 8-bit code page does not have.";
    std::wstring longText;
    for (int i = 0; i < 20000; ++i)
        longText += L"caf\u00e9 au lait, a line of the rules\r\n";
    struct Case {
        const char* what;
        std::wstring name, description, title, text;
        std::string box;
    };
    // Lines count from 1, and "\r\n" is one break. The pair D83D DE00 is named as one code point:
    // 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. An accent is named alone only when its letter
    // cannot take it: "e" joins U+0301, "q" does not.
    const Case cases[] = {
        {"a name's", L"ru\u0436", L"", L"", L"",
         "Name field has characters this code page doesn't have!\nline 1: U+0436" + lacks},
        {"a description's", L"rules", L"about \u0436 and \u0444", L"", L"",
         "Description field has characters this code page doesn't have!\nline 1: U+0436" + lacks},
        {"a title's, after a letter and its accent the code page joins", L"rules", L"about", L"e\u0301\u03c9", L"",
         "User command title field has characters this code page doesn't have!\nline 1: U+03C9" + lacks},
        {"a text's on line 3", L"rules", L"about", L"", L"one\r\ntwo\r\nthree \u03c9",
         "Trigger text field has characters this code page doesn't have!\nline 3: U+03C9" + lacks},
        {"a text's on line 20,001", L"rules", L"about", L"", longText + L"Greek \u03c9 here",
         "Trigger text field has characters this code page doesn't have!\nline 20001: U+03C9" + lacks},
        {"a character of two units", L"rules", L"about", L"", L"smile\r\n:) \xD83D\xDE00",
         "Trigger text field has characters this code page doesn't have!\nline 2: U+1F600" + lacks},
        {"an accent the letter before it cannot take", L"rules", L"about", L"", L"ok\r\nq\u0301",
         "Trigger text field has characters this code page doesn't have!\nline 2: U+0301" + lacks},
        {"no such refusal", L"", L"\u0436", L"", L"", "Name field can't be empty!"},
    };
    for (const Case& c : cases) {
        SavePlan plan = PlanSave(EditorFields{c.name, c.description, c.title, c.text});
        EXPECT_STREQ(RefusalBoxText(plan), c.box.c_str()) << c.what;
    }
}

TEST(NativeSaveSteps, ASavedTriggerHoldsTheFieldsInTheCodePage)
{
    SavePlan plan =
        PlanSave(EditorFields{L"r\u00e9gles", L"Shows e\u0301", L"Hub \u3042", L"Be nice.\r\n\u00e9t\u00e9"});
    // A refusal ends the test here, since the checks below read what only an accepted plan fills
    // in.
    ASSERT_EQ(Refusal(plan), "saved");
    EXPECT_EQ(TriggerFieldText(plan.header.name), "r\xE9gles");
    EXPECT_EQ(TriggerFieldText(plan.header.description), "Shows \xE9");
    EXPECT_EQ(TriggerFieldText(plan.header.userCommandTitle), "Hub " + KanaBytes(1));
    // Line breaks stay as typed, and nothing is cut: only the one-line fields have a fixed size.
    EXPECT_EQ(plan.text, "Be nice.\r\n\xE9t\xE9");
    EXPECT_EQ(plan.fileName, "r\xE9gles.trig");
    // The name takes bytes 0 to 5 and its NUL byte 6, so byte 7 shows that the field is zero past
    // the NUL as well; byte 255 is the field's last.
    EXPECT_EQ(plan.header.name[7], '\0');
    EXPECT_EQ(plan.header.name[255], '\0');

    // The write's result is passed in, so both messages are checked without making a real write
    // fail.
    SaveMessage saved = SavedMessage(plan, WriteTriggerResult::Success);
    EXPECT_STREQ(saved.caption, "r\xE9gles.trig") << "a success is captioned with the file's name";
    SaveMessage failed = SavedMessage(plan, WriteTriggerResult::CouldNotCreate);
    EXPECT_STREQ(failed.text, "Could not create file!");
    EXPECT_STREQ(failed.caption, "Error");
}

TEST(NativeSaveSteps, AOneLineFieldIsCutBetweenWholeCharactersToFitItsBytes)
{
    const std::wstring pair = L"\xD83D\xDE00";
    struct Case {
        const char* what;
        std::wstring name;
        std::string stored;
    };
    // A field stores at most 255 bytes and its NUL. Kana(128) needs 256, so its last character
    // goes whole and 254 bytes stay, while "n" and Kana(127) fill all 255. In the last row 254
    // letters and a pair make 256 units: the pair is dropped whole, and no half of it is left to
    // refuse the save.
    const Case cases[] = {
        {"255 characters", std::wstring(255, L'n'), std::string(255, 'n')},
        {"more than the field holds", std::wstring(300, L'n'), std::string(255, 'n')},
        {"127 double-byte characters", Kana(127), KanaBytes(127)},
        {"128 double-byte characters", Kana(128), KanaBytes(127)},
        {"200 double-byte characters", Kana(200), KanaBytes(127)},
        {"one byte left over", std::wstring(1, L'n') + Kana(127), "n" + KanaBytes(127)},
        {"a character cut after its first unit", std::wstring(254, L'n') + pair, std::string(254, 'n')},
    };
    for (const Case& c : cases) {
        SavePlan plan = PlanSave(EditorFields{c.name, L"about", L"", L"text"});
        // Unlike the checks below, this one ends the whole test, so the rows after a refused one
        // do not run.
        ASSERT_EQ(Refusal(plan), "saved") << c.what;
        EXPECT_EQ(TriggerFieldText(plan.header.name), c.stored) << c.what;
        // The file is named after the name as stored, not as typed, so header and file agree even
        // when the name was cut. The ending is added after the cut and takes none of the 255
        // bytes.
        EXPECT_EQ(plan.fileName, c.stored + ".trig") << c.what;
    }
}

}  // namespace
