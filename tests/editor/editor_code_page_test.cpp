// What the operator types or pastes is saved as those characters or not at
// all: a character the 8-bit code page lacks refuses the save, naming the
// first such character and its line, one it has is stored as its own byte,
// and the text field takes a paste of any size.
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
    // the refusals' first sentences
    {IDC_TRIGGER_NAME, "Name field has characters this code page doesn't have!"},
    {IDC_DESCRIPTION, "Description field has characters this code page doesn't have!"},
    {IDC_USER_COMMAND_TITLE, "User command title field has characters this code page doesn't have!"},
    {IDC_TRIGGER_TEXT, "Trigger text field has characters this code page doesn't have!"},
};

// A field's refusal, then where its first missing character is, as trigtool
// names one: "line 3: U+03C9 is a character ...".
MessageBoxContent Refusal(const char* refusal, int line, const char* codePoint)
{
    return EditorMessage(std::string(refusal) + "\nline " + std::to_string(line) + ": " + codePoint +
                             " is a character the hub's 8-bit code page does not have.",
                         "Error");
}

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
        for (const auto& [character, codePoint] :
             {std::pair{L"\u03c9", "U+03C9"}, std::pair{L"\u0142", "U+0142"}, std::pair{L"\u4e2d", "U+4E2D"}}) {
            for (bool paste : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "field " << field.id << ", " << codePoint << (paste ? ", pasted" : ", typed"));
                ASSERT_TRUE(FillForm(editor.form, RULES));
                ASSERT_TRUE(AddToField(editor.form, field.id, character, paste));
                std::wstring held = WideFieldText(editor.form, field.id);

                EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{Refusal(field.refusal, 1, codePoint)});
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
         Refusal("Name field has characters this code page doesn't have!", 1, "U+03C9")},
        {"an empty description before a title's omega", L"rules", L"", omega, L"t",
         EditorMessage("Description field can't be empty!", "User error")},
        {"a description's omega before a title's and an empty text", L"rules", omega, omega, L"",
         Refusal("Description field has characters this code page doesn't have!", 1, "U+03C9")},
        {"a title's omega before an empty text", L"rules", L"d", omega, L"",
         Refusal("User command title field has characters this code page doesn't have!", 1, "U+03C9")},
        {"an empty text", L"rules", L"d", L"t", L"", EditorMessage("Trigger text field can't be empty!", "User error")},
        {"the text's omega last", L"rules", L"d", L"t", L"a" + omega,
         Refusal("Trigger text field has characters this code page doesn't have!", 1, "U+03C9")},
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

// The first missing character of a text is named by its code point and its
// line, counted in the whole text: also far down a long paste, past the
// pieces it is searched in, for a character outside the 16-bit range (a
// pair of UTF-16 units) and for an accent the letter before it cannot take.
TEST_F(EditorCodePage, TheTextsRefusalNamesTheFirstMissingCharacterAndItsLine)
{
    ASSERT_EQ(GetACP(), 1252u) << "the cases are characters code page 1252 lacks";
    const std::wstring line = L"Caf\u00e9 au lait \u20ac5 - a line of the rules\r\n";
    std::wstring longText;
    for (int i = 0; i < 20000; ++i)
        longText += line;
    struct Case {
        const char* what;
        std::wstring text;
        int line;
        const char* codePoint;
    };
    const Case cases[] = {
        {"omega on line 3 of a short text", L"one\r\ntwo\r\nthree \u03c9 and \u0142", 3, "U+03C9"},
        {"omega on the last of 20,001 lines, some 900,000 characters down", longText + L"Greek \u03c9 here", 20001,
         "U+03C9"},
        {"omega, then a character the code page has, in the middle of a long text",
         longText.substr(0, line.size() * 12345) + L"x\u03c9\r\n" + longText, 12346, "U+03C9"},
        {"a character of two UTF-16 units on line 2", L"smile\r\n:) \U0001F600", 2, "U+1F600"},
        {"an accent the letter before it cannot take", L"ok\r\nq\u0301", 2, "U+0301"},
    };
    ASSERT_TRUE(FillForm(editor.form, RULES));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SetWideFieldText(editor.form, IDC_TRIGGER_TEXT, L""));
        ASSERT_TRUE(PasteIntoField(editor.form, IDC_TRIGGER_TEXT, c.text, c.text.size()));
        EXPECT_EQ(
            ClickAndAnswer(editor, IDC_SAVE),
            Messages{Refusal("Trigger text field has characters this code page doesn't have!", c.line, c.codePoint)});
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
