// What the operator types or pastes is saved as those characters or not at
// all: a character the 8-bit code page lacks refuses the save, one it has is
// stored as its own byte, and the text field takes a paste of any size.
#include "editor_ids.h"
#include "editor_test_support.h"

#include <gtest/gtest.h>

namespace {

using EditorCodePage = EditorTest;
using Messages = std::vector<MessageBoxContent>;

const FormTexts RULES = {"rules", "Shows the rules", "Hub rules", "Be nice."};

struct Field {
    int id;
    const char* refusal;
};
const Field FIELDS[] = {
    {IDC_TRIGGER_NAME, "Name field has characters this code page doesn't have!"},
    {IDC_DESCRIPTION, "Description field has characters this code page doesn't have!"},
    {IDC_USER_COMMAND_TITLE, "User command title field has characters this code page doesn't have!"},
    {IDC_TRIGGER_TEXT, "Trigger text field has characters this code page doesn't have!"},
};

// Adds text at the end of a field, typed or pasted; true once it is there.
bool AddToField(HWND form, int id, const std::wstring& text, bool paste)
{
    std::wstring expected = WideFieldText(form, id) + text;
    if (!CaretToEnd(form, id))
        return false;
    if (paste)
        return PasteIntoField(form, id, text, expected.size());
    for (wchar_t character : text)
        PostTypedCharacter(GetDlgItem(form, id), character);
    return WaitUntil([&] { return WideFieldText(form, id) == expected; });
}

TEST_F(EditorCodePage, ACharacterTheCodePageLacksRefusesTheSaveAndWritesNothing)
{
    // Best fit would have saved ω as "w", ł as "l" and 中 as "?".
    ASSERT_EQ(GetACP(), 1252u) << "the cases are characters code page 1252 lacks";
    const FormTexts old = {"rules", "old description", "", "old text"};
    ASSERT_TRUE(WriteTrigger("rules.trig", old));
    std::string oldBytes;
    ASSERT_TRUE(ReadBytesFromFile("rules.trig", oldBytes));

    for (const Field& field : FIELDS) {
        for (const wchar_t* character : {L"\u03c9", L"\u0142", L"\u4e2d"}) {
            for (bool paste : {false, true}) {
                SCOPED_TRACE(testing::Message() << "field " << field.id << ", U+" << std::hex << unsigned(character[0])
                                                << (paste ? ", pasted" : ", typed"));
                ASSERT_TRUE(FillForm(editor.form, RULES));
                ASSERT_TRUE(AddToField(editor.form, field.id, character, paste));
                std::wstring held = WideFieldText(editor.form, field.id);

                EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{EditorMessage(field.refusal, "Error")});
                EXPECT_EQ(WideFieldText(editor.form, field.id), held) << "the field keeps its content";
                EXPECT_EQ(ListDirectory("."), "rules.trig") << "no file made";
                std::string bytes;
                EXPECT_TRUE(ReadBytesFromFile("rules.trig", bytes));
                EXPECT_TRUE(bytes == oldBytes) << "the older trigger is untouched";
            }
        }
    }
}

// Each field is judged whole, in the form's order, before the next is
// read: a field's missing characters and its emptiness come before anything
// wrong with a later field.
TEST_F(EditorCodePage, EachFieldIsRefusedInTheFormsOrder)
{
    ASSERT_EQ(GetACP(), 1252u) << "omega is a character code page 1252 lacks";
    const std::wstring omega = L"\u03c9";
    struct Case {
        const char* what;
        std::wstring name, description, title, text;
        MessageBoxContent message;
    };
    const Case cases[] = {
        {"an empty name before a description's omega", L"", omega, L"", L"t",
         EditorMessage("Name field can't be empty!", "User error")},
        {"a name's omega before its colon and an empty description", omega + L":", L"", L"", L"t",
         EditorMessage("Name field has characters this code page doesn't have!", "Error")},
        {"an empty description before a title's omega", L"rules", L"", omega, L"t",
         EditorMessage("Description field can't be empty!", "User error")},
        {"a description's omega before a title's and an empty text", L"rules", omega, omega, L"",
         EditorMessage("Description field has characters this code page doesn't have!", "Error")},
        {"a title's omega before an empty text", L"rules", L"d", omega, L"",
         EditorMessage("User command title field has characters this code page doesn't have!", "Error")},
        {"an empty text", L"rules", L"d", L"t", L"", EditorMessage("Trigger text field can't be empty!", "User error")},
        {"the text's omega last", L"rules", L"d", L"t", L"a" + omega,
         EditorMessage("Trigger text field has characters this code page doesn't have!", "Error")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetWideFieldText(editor.form, IDC_TRIGGER_NAME, c.name));
        ASSERT_TRUE(SetWideFieldText(editor.form, IDC_DESCRIPTION, c.description));
        ASSERT_TRUE(SetWideFieldText(editor.form, IDC_USER_COMMAND_TITLE, c.title));
        ASSERT_TRUE(SetWideFieldText(editor.form, IDC_TRIGGER_TEXT, c.text));
        EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{c.message});
        EXPECT_EQ(ListDirectory("."), "") << "no file made";
    }
}

TEST_F(EditorCodePage, CharactersTheCodePageHasAreSavedAsTheirOwnBytes)
{
    ASSERT_EQ(GetACP(), 1252u) << "the bytes are those of code page 1252";
    // Each field gets é, the euro sign, an en dash and » typed into it, or
    // pasted: in 1252 the bytes E9, 80, 96 and BB.
    const std::wstring added = L"\u00e9\u20ac\u2013\u00bb";
    const std::string addedBytes = "\xe9\x80\x96\xbb";
    for (bool paste : {false, true}) {
        SCOPED_TRACE(paste ? "pasted" : "typed");
        ASSERT_TRUE(FillForm(editor.form, RULES));
        for (const Field& field : FIELDS)
            ASSERT_TRUE(AddToField(editor.form, field.id, added, paste)) << field.id;
        FormTexts saved = {RULES.name + addedBytes, RULES.description + addedBytes, RULES.title + addedBytes,
                           RULES.text + addedBytes};
        const std::string fileName = saved.name + ".trig";
        EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{EditorMessage("Saved successfully.", fileName)});
        std::string bytes;
        ASSERT_TRUE(ReadBytesFromFile(fileName, bytes));
        EXPECT_EQ(bytes, TriggerBytes(saved));
        ASSERT_TRUE(DeleteFileA(fileName.c_str()));
    }
}

TEST_F(EditorCodePage, APastedTenMegabyteTextIsTakenAndSavedWhole)
{
    // Lines of 8-bit text with CR LF, 10,000,000 characters in all; the
    // platform's default limit would keep the first 30,000 (32,767 on
    // Windows) without a word.
    const std::wstring line = L"Caf\u00e9 au lait \u20ac5 | $ - a line of the rules\r\n";
    const std::string lineBytes = "Caf\xe9 au lait \x80"
                                  "5 | $ - a line of the rules\r\n";
    std::wstring text;
    std::string textBytes;
    constexpr std::size_t SIZE = 10 * 1000 * 1000;
    while (text.size() + line.size() <= SIZE) {
        text += line;
        textBytes += lineBytes;
    }
    text.append(SIZE - text.size(), L'x');
    textBytes.append(SIZE - textBytes.size(), 'x');

    ASSERT_TRUE(FillForm(editor.form, {"big", "A big text", "", ""}));
    ASSERT_TRUE(PasteIntoField(editor.form, IDC_TRIGGER_TEXT, text, SIZE)) << "the field holds less than the paste";
    EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{EditorMessage("Saved successfully.", "big.trig")});
    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("big.trig", bytes));
    EXPECT_EQ(bytes.size(), 768 + SIZE);
    EXPECT_TRUE(bytes == TriggerBytes({"big", "A big text", "", textBytes})) << "the file differs from the paste";
}

}  // namespace
