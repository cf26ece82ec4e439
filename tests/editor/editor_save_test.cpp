// "Save" in the real window: every check with its message, the bytes of the
// saved file, and that a refused or failed save leaves the folder as it was.
#include "editor_ids.h"
#include "editor_test_support.h"

#include <gtest/gtest.h>

namespace {

using EditorSave = EditorTest;

// Drives the editor's form as a user would: a test fills the fields with FillForm, presses Save
// through ClickAndAnswer and compares the message boxes that call returns with the expected list.
// It then reads the saved file back and compares it with TriggerBytes, which builds the expected
// bytes from the same texts. The fixture gives each test a new editor and scratch folder, so a
// listing of "." must show nothing but what the test itself put there. ASSERT guards the steps
// that later checks depend on, EXPECT the results themselves.
const FormTexts RULES = {"rules", "Shows the rules", "Hub rules", "Be nice.\r\nNo spam | no $ either."};

// The file name takes the place that "User error" and "Error" have in the other messages, spelled
// as typed: the name sub/faq gives "sub/faq.trig", slash unchanged.
MessageBoxContent SavedAs(const std::string& fileName)
{
    return EditorMessage("Saved successfully.", fileName);
}

MessageBoxContent UserError(const std::string& text)
{
    return EditorMessage(text, "User error");
}

// One message covers both a path that cannot be opened and an old file that cannot be replaced.
const MessageBoxContent COULD_NOT_CREATE = EditorMessage("Could not create file!", "Error");

using Messages = std::vector<MessageBoxContent>;

TEST_F(EditorSave, EachCheckRefusesWithItsOwnMessageAndTouchesNoFile)
{
    // An older trigger of the same name must survive every refusal.
    const FormTexts old = {"rules", "old description", "", "old text"};
    ASSERT_TRUE(WriteTrigger("rules.trig", old));

    struct Case {
        FormTexts fields;
        const char* message;
    };
    // The rows also fix the order of the checks: an all-empty form reports the name, and "rules:"
    // with nothing else filled in reports the colon, not the missing description. An empty title
    // is never reported. The colon matters because Windows reads it as a drive or a stream:
    // C:rules.trig is relative to drive C's current directory, and on NTFS rules:hidden.trig is a
    // stream of a file called rules.
    const Case cases[] = {
        {{"", "", "", ""}, "Name field can't be empty!"},
        {{"", "Shows the rules", "Hub rules", "text"}, "Name field can't be empty!"},
        {{"rules", "", "", ""}, "Description field can't be empty!"},
        {{"rules", "", "Hub rules", "text"}, "Description field can't be empty!"},
        {{"rules", "Shows the rules", "", ""}, "Trigger text field can't be empty!"},
        {{"rules", "Shows the rules", "Hub rules", ""}, "Trigger text field can't be empty!"},
        {{"rules:hidden", "Shows the rules", "Hub rules", "text"}, "Name field can't contain ':'!"},
        {{"C:rules", "Shows the rules", "", "text"}, "Name field can't contain ':'!"},
        {{"rules:", "", "", ""}, "Name field can't contain ':'!"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(FillForm(editor.form, c.fields)) << c.fields;
        // Comparing the whole list means exactly one box: a second message after the first refusal
        // fails too.
        EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{UserError(c.message)}) << c.fields;
        EXPECT_EQ(ReadForm(editor.form), c.fields) << "the fields keep their content";
        EXPECT_EQ(ListDirectory("."), "rules.trig") << c.fields;
        std::string bytes;
        EXPECT_TRUE(ReadBytesFromFile("rules.trig", bytes)) << c.fields;
        EXPECT_EQ(bytes, TriggerBytes(old)) << c.fields;
    }
}

TEST_F(EditorSave, WritesTheFieldsAsNameDotTrigAndSaysSo)
{
    ASSERT_TRUE(FillForm(editor.form, RULES));
    EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{SavedAs("rules.trig")});

    EXPECT_EQ(ListDirectory("."), "rules.trig");
    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("rules.trig", bytes));
    EXPECT_EQ(bytes, TriggerBytes(RULES));
    // The header is three fields of 256 bytes, 768 in all; with the 32 characters of this text the
    // file is 800 bytes long.
    EXPECT_EQ(bytes.size(), 768 + RULES.text.size()) << "body stored as typed, CR LF kept, nothing added";
    EXPECT_EQ(ReadForm(editor.form), RULES) << "the fields keep their content";
}

TEST_F(EditorSave, SavingAgainReplacesTheWholeFile)
{
    const FormTexts first = {"rules", "A long first description", "First title", std::string(20000, 'a')};
    // Shorter in every way than the first save: the file must shrink from 20768 to 769 bytes, and
    // the title go from filled to empty, so leftovers of the old body or header would show.
    const FormTexts second = {"rules", "Second", "", "b"};
    ASSERT_TRUE(FillForm(editor.form, first));
    ASSERT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{SavedAs("rules.trig")});
    ASSERT_TRUE(FillForm(editor.form, second));
    EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{SavedAs("rules.trig")});

    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("rules.trig", bytes));
    EXPECT_EQ(bytes, TriggerBytes(second)) << "no trace of the first save";
    EXPECT_EQ(ListDirectory("."), "rules.trig") << "no temporary file left";
}

TEST_F(EditorSave, AnEmptyTitleLeavesItsFieldAllZero)
{
    ASSERT_TRUE(FillForm(editor.form, {"plain", "No menu entry", "", "text"}));
    EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{SavedAs("plain.trig")});
    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("plain.trig", bytes));
    // 768 bytes of header and 4 of "text". This stops the test on a short file, where substr could
    // throw for an offset past the end.
    ASSERT_EQ(bytes.size(), 772u);
    // The title field is bytes 512 to 767; all of them are compared, not just the first zero.
    EXPECT_EQ(bytes.substr(512, 256), std::string(256, '\0'));
}

TEST_F(EditorSave, FullLengthFieldsAreSavedWhole)
{
    // The menu title keeps its 255th character, like the other two fields.
    std::string description(255, 'd');
    std::string title(254, 't');
    // A last character unlike the rest shows whether the end was cut or overwritten.
    title += 'T';
    ASSERT_TRUE(FillForm(editor.form, {"full", description, title, "text"}));
    EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{SavedAs("full.trig")});
    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("full.trig", bytes));
    ASSERT_EQ(bytes.size(), 772u);
    // 255 characters and one closing zero fill the 256-byte field exactly, so nothing may spill
    // into the title that starts at 512.
    EXPECT_EQ(bytes.substr(256, 256), description + '\0');
    EXPECT_EQ(bytes.substr(512, 256), title + '\0');
}

TEST_F(EditorSave, TheTextIsNeverCutAtTheFieldsLimit)
{
    // Setting a text is not bound by the field's limit (a loaded file may be
    // longer), and a text that fills the limit exactly must keep its last
    // character too: the save sizes its buffer from the text. The field is
    // given the platform's default limit of 30,000 for this.
    constexpr LRESULT limit = 30000;
    ASSERT_TRUE(SendToWindow(GetDlgItem(editor.form, IDC_TRIGGER_TEXT), EM_SETLIMITTEXT, limit, 0).has_value());
    // Exactly at the limit, one past it and far past it: 30000, 30001 and 90007 characters.
    for (std::size_t length : {static_cast<std::size_t>(limit), static_cast<std::size_t>(limit) + 1,
                               static_cast<std::size_t>(limit) * 3 + 7}) {
        std::string text(length - 1, 'x');
        text += 'E';
        const FormTexts trigger = {"long", "Long text", "", text};
        ASSERT_TRUE(FillForm(editor.form, trigger)) << length;
        // Checked before saving, so that a text already cut in the field is not mistaken for a
        // fault of the save.
        ASSERT_EQ(FieldText(editor.form, IDC_TRIGGER_TEXT).size(), length) << "the field holds it all";
        EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{SavedAs("long.trig")}) << length;
        std::string bytes;
        ASSERT_TRUE(ReadBytesFromFile("long.trig", bytes)) << length;
        EXPECT_EQ(bytes.size(), 768 + length) << "text of " << length << " characters, field limit " << limit;
        EXPECT_EQ(bytes, TriggerBytes(trigger)) << length;
    }
}

TEST_F(EditorSave, TheNameIsAPathRelativeToTheCurrentDirectory)
{
    ASSERT_TRUE(MakeDirectory("sub"));
    // Both separators lead to the same folder.
    for (const char* name : {"sub\\rules", "sub/faq"}) {
        ASSERT_TRUE(FillForm(editor.form, {name, "In a folder", "", "text"})) << name;
        EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{SavedAs(std::string(name) + ".trig")}) << name;
    }
    // Only the folder itself: neither file may land beside it.
    EXPECT_EQ(ListDirectory("."), "sub");
    EXPECT_EQ(ListDirectory("sub"), "faq.trig rules.trig");
    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("sub\\faq.trig", bytes));
    // The header keeps the forward slash of the name field, though the file is opened here with a
    // backslash.
    EXPECT_EQ(bytes, TriggerBytes({"sub/faq", "In a folder", "", "text"})) << "the name field as typed";
}

TEST_F(EditorSave, NamesThatGiveNoFileReportCouldNotCreate)
{
    // Device names open no file (nothing would be stored); a folder that is
    // not there cannot take the file.
    for (const char* name : {"NUL", "nul", "CON", "COM1", "missing\\rules"}) {
        ASSERT_TRUE(FillForm(editor.form, {name, "Nowhere", "", "text"})) << name;
        EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{COULD_NOT_CREATE}) << name;
        // For missing\rules this also shows that the save does not create the folder on the way.
        EXPECT_EQ(ListDirectory("."), "") << name << ": nothing created, no temporary file left";
    }
}

// A trigger that another program holds open, or that is read-only, cannot be
// replaced: the save says so and the old trigger is kept byte for byte.
TEST_F(EditorSave, AFailedSaveKeepsTheOldTrigger)
{
    const FormTexts old = {"keep", "old description", "Old title", "old text"};
    struct Case {
        const char* situation;
        bool holdOpen;
        bool readOnly;
    };
    for (const Case c : {Case{"held open without sharing", true, false}, Case{"read-only", false, true}}) {
        ASSERT_TRUE(WriteTrigger("keep.trig", old)) << c.situation;
        UniqueHandle holder;
        if (c.holdOpen) {
            // Share mode 0 makes other attempts to open the file for reading, writing or deleting
            // fail while holder lives, so it must stay open across the click on Save.
            holder = UniqueHandle(CreateFileA("keep.trig", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(holder.Valid()) << c.situation;
        }
        if (c.readOnly) {
            ASSERT_TRUE(SetFileAttributesA("keep.trig", FILE_ATTRIBUTE_READONLY)) << c.situation;
        }

        // Description, title and body all differ from the old trigger, so even a partial write
        // would change the bytes compared below.
        ASSERT_TRUE(FillForm(editor.form, {"keep", "new description", "", std::string(5000, 'n')})) << c.situation;
        EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{COULD_NOT_CREATE}) << c.situation;

        // The handle has to go first, since its share mode would also keep the test from reading
        // the file. Clearing the read-only attribute lets the file be deleted again.
        holder.Reset();
        SetFileAttributesA("keep.trig", FILE_ATTRIBUTE_NORMAL);
        std::string bytes;
        EXPECT_TRUE(ReadBytesFromFile("keep.trig", bytes)) << c.situation;
        EXPECT_EQ(bytes, TriggerBytes(old)) << c.situation;
        EXPECT_EQ(ListDirectory("."), "keep.trig") << c.situation << ": no temporary file left";
    }
}

}  // namespace
