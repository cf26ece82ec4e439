// The editor through its real window: texts typed into the form as a user
// types them (8-bit characters of the code page, Enter for CR LF, lengths
// around the fields' limits), saved, and loaded back through the open-file
// dialog into an emptied form come back byte for byte.
//
// Under Wine a key typed into the multi-line text field costs 10 to 15 ms,
// so a long text's bulk is put in as a paste would put it, and only its
// last part is typed; the field's limit is always met by typing.
#include "reliability_run.h"

#include "editor_ids.h"
#include "editor_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

using Messages = std::vector<MessageBoxContent>;

constexpr std::size_t SMALL_FIELD_LIMIT = 255;

// Characters a user can type into any field: every byte of the code page
// from the space up, except DEL (control characters are editing commands).
bool Typeable(unsigned char byte)
{
    return byte >= 0x20 && byte != 0x7f;
}

// The triggers made here follow the save's rules as this test restates
// them: a failed round trip names them.
constexpr const char* SAVE_RULES = "a name not empty and without ':' (nor the other characters Windows keeps for "
                                   "paths), a description and a text not empty, any title";

// A character the save's rules take in a name (restated): not ':', nor the
// other characters Windows keeps for paths.
bool TypeableInNameTheSaveTakes(unsigned char byte)
{
    return Typeable(byte) && std::string_view("\\/:*?\"<>|").find(static_cast<char>(byte)) == std::string_view::npos;
}

std::string Typed(std::mt19937& rng, std::size_t length, bool (*allowed)(unsigned char))
{
    std::string text;
    std::uniform_int_distribution<int> byte(0x20, 0xff);
    while (text.size() < length) {
        auto c = static_cast<unsigned char>(byte(rng));
        if (allowed(c))
            text += static_cast<char>(c);
    }
    return text;
}

// A text for field 1004: lines of typed characters, each ended by Enter,
// which the field stores as CR LF; with tabs, which only a paste can put
// in (the Tab key moves on to the next field).
std::string TextLines(std::mt19937& rng, std::size_t length, bool tabs)
{
    std::string text;
    std::uniform_int_distribution<int> lineLength(0, 120);
    while (text.size() < length) {
        std::string line = Typed(rng, lineLength(rng), Typeable);
        if (tabs && !line.empty() && rng() % 4 == 0)
            line[rng() % line.size()] = '\t';
        text += line;
        text += "\r\n";
    }
    text.resize(length);
    if (!text.empty() && text.back() == '\r')
        text.back() = 'x';  // CR LF is one keystroke: a text cannot end between the two
    return text;
}

// A text to put in: what is pasted, then what is typed after it.
struct TextEntry {
    std::string pasted;
    std::string typed;
};

// A text of the given length whose last typedLength bytes (or fewer, to
// keep a CR LF whole) are typed.
TextEntry MakeText(std::mt19937& rng, std::size_t length, std::size_t typedLength)
{
    std::size_t pastedLength = length > typedLength ? length - typedLength : 0;
    TextEntry entry{TextLines(rng, pastedLength, true), TextLines(rng, length - pastedLength, false)};
    if (!entry.typed.empty() && entry.typed[0] == '\n')
        entry.typed[0] = 'y';
    return entry;
}

// Types text into a field of the form, each character as the keyboard's
// WM_CHAR (Enter for each CR LF), after what the field holds.
void TypeInto(const Editor& editor, int id, const std::string& text)
{
    HWND field = GetDlgItem(editor.form, id);
    // The caret after the text the field holds (setting a text leaves it
    // at the start).
    auto end = static_cast<int>(SendToWindow(field, WM_GETTEXTLENGTH, 0, 0).value_or(0));
    SelectInField(editor.form, id, end, end);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        PostMessageA(field, WM_CHAR, static_cast<unsigned char>(text[at]), 1);
    }
}

// What a field holds once the text has been typed into it: the field takes
// no more characters than its limit (a CR LF counts as two).
std::string Kept(const std::string& typed, std::size_t limit)
{
    return typed.substr(0, std::min(typed.size(), limit));
}

// Where two forms first differ: the field, the position, the bytes there.
std::string Difference(const FormTexts& got, const FormTexts& wanted)
{
    const std::pair<const char*, std::pair<const std::string*, const std::string*>> fields[] = {
        {"name", {&got.name, &wanted.name}},
        {"description", {&got.description, &wanted.description}},
        {"title", {&got.title, &wanted.title}},
        {"text", {&got.text, &wanted.text}}};
    for (const auto& [field, texts] : fields) {
        const std::string& a = *texts.first;
        const std::string& b = *texts.second;
        if (a == b)
            continue;
        std::size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        auto byteAt = [](const std::string& text, std::size_t at) {
            char shown[8] = "end";
            if (at < text.size())
                std::snprintf(shown, sizeof shown, "0x%02x", static_cast<unsigned char>(text[at]));
            return std::string(shown);
        };
        return std::string(field) + ": " + std::to_string(a.size()) + " bytes, expected " + std::to_string(b.size()) +
               "; first difference at byte " + std::to_string(at) + ": " + byteAt(a, at) + ", expected " +
               byteAt(b, at);
    }
    return "no difference";
}

class EditorRoundTrip : public EditorTest {
protected:
    // Types the trigger (the text pasted, then typed), saves it, empties the
    // form, loads the file back and checks every field; the fields must hold
    // expected after typing.
    void RoundTrip(const FormTexts& typed, const TextEntry& text, const FormTexts& expected)
    {
        ASSERT_TRUE(FillForm(editor.form, {"", "", "", ""}));
        TypeInto(editor, IDC_TRIGGER_NAME, typed.name);
        TypeInto(editor, IDC_DESCRIPTION, typed.description);
        TypeInto(editor, IDC_USER_COMMAND_TITLE, typed.title);
        ASSERT_TRUE(SetFieldText(editor.form, IDC_TRIGGER_TEXT, text.pasted));
        TypeInto(editor, IDC_TRIGGER_TEXT, text.typed);
        WaitForFieldText(editor.form, IDC_TRIGGER_TEXT, expected.text);
        FormTexts held = ReadForm(editor.form);
        ASSERT_TRUE(held == expected) << "after typing, " << Difference(held, expected);

        const std::string fileName = expected.name + ".trig";
        ASSERT_TRUE(SavedByTheRestatedRules(ClickAndAnswer(editor, IDC_SAVE), fileName, SAVE_RULES));
        std::string bytes;
        ASSERT_TRUE(ReadBytesFromFile(fileName, bytes));
        EXPECT_TRUE(bytes == TriggerBytes(expected)) << "the saved file holds the fields as typed";

        ASSERT_TRUE(FillForm(editor.form, {"", "", "", ""}));
        HWND openDialog = ClickLoadAndWaitForOpenDialog(editor);
        ASSERT_NE(openDialog, nullptr);
        ASSERT_TRUE(ChooseFileInOpenDialog(openDialog, scratch.Path() + "\\" + fileName));
        ASSERT_EQ(AnswerMessages(editor), Messages{});
        FormTexts loaded = ReadForm(editor.form);
        EXPECT_TRUE(loaded == expected) << "loaded back, " << Difference(loaded, expected);
        ASSERT_TRUE(DeleteFileA(fileName.c_str()));
    }
};

TEST_F(EditorRoundTrip, SmallFieldsAroundTheirLimitByTheSaveRules)
{
    uint32_t start = RandomStartValue("EditorRoundTrip");
    std::mt19937 rng = PartGenerator(start, 0);
    for (std::size_t length : {254u, 255u, 256u}) {
        SCOPED_TRACE(ReplayNote(start) + ", description and title of " + std::to_string(length));
        TextEntry text = MakeText(rng, 100, 100);
        FormTexts typed = {Typed(rng, 1 + rng() % 40, TypeableInNameTheSaveTakes), Typed(rng, length, Typeable),
                           Typed(rng, length, Typeable), text.typed};
        FormTexts expected = typed;
        expected.description = Kept(typed.description, SMALL_FIELD_LIMIT);
        expected.title = Kept(typed.title, SMALL_FIELD_LIMIT);
        RoundTrip(typed, text, expected);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(EditorRoundTrip, TheTextAroundItsLimitByTheSaveRules)
{
    // The editor's text field takes as much as an edit field can; given the
    // platform's default limit here, typing stops at it and the save keeps
    // what the field holds.
    constexpr std::size_t limit = 30000;
    ASSERT_TRUE(SendToWindow(GetDlgItem(editor.form, IDC_TRIGGER_TEXT), EM_SETLIMITTEXT, limit, 0).has_value());
    uint32_t start = RandomStartValue("EditorRoundTrip");
    std::mt19937 rng = PartGenerator(start, 1);
    for (std::size_t length : {limit - 1, limit, limit + 1}) {
        SCOPED_TRACE(ReplayNote(start) + ", text of " + std::to_string(length) + ", limit " + std::to_string(limit));
        // The typed end without line breaks, so that the limit falls on one
        // keystroke.
        TextEntry text{TextLines(rng, limit - 60, true), Typed(rng, length - (limit - 60), Typeable)};
        FormTexts typed = {Typed(rng, 8, TypeableInNameTheSaveTakes), "long text", "", ""};
        FormTexts expected = typed;
        expected.text = Kept(text.pasted + text.typed, limit);
        RoundTrip(typed, text, expected);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(EditorRoundTrip, RandomTriggersByTheSaveRules)
{
    uint32_t start = RandomStartValue("EditorRoundTrip");
    const int trips = Scaled(4, 60);
    for (int trip = 0; trip < trips; ++trip) {
        std::mt19937 rng = PartGenerator(start, 100 + trip);
        SCOPED_TRACE(ReplayNote(start) + ", trip " + std::to_string(trip));
        std::uniform_int_distribution<std::size_t> small(1, 256), textLength(1, 5000);
        TextEntry text = MakeText(rng, textLength(rng), 80);
        FormTexts typed = {Typed(rng, 1 + rng() % 60, TypeableInNameTheSaveTakes), Typed(rng, small(rng), Typeable),
                           rng() % 3 ? Typed(rng, small(rng), Typeable) : "", ""};
        FormTexts expected = typed;
        expected.description = Kept(typed.description, SMALL_FIELD_LIMIT);
        expected.title = Kept(typed.title, SMALL_FIELD_LIMIT);
        expected.text = text.pasted + text.typed;
        RoundTrip(typed, text, expected);
        if (HasFatalFailure())
            return;
    }
}

// A name of 251 characters or more, with ".trig" added, is longer than any
// file name may be: the save reports it and leaves nothing behind. (Wine,
// for some names, would store the file under the name cut short.)
TEST_F(EditorRoundTrip, NamesTooLongForAFileReportCouldNotCreate)
{
    uint32_t start = RandomStartValue("EditorRoundTrip");
    std::mt19937 rng = PartGenerator(start, 2);
    for (std::size_t length : {254u, 254u, 255u, 255u, 256u, 256u}) {
        SCOPED_TRACE(ReplayNote(start) + ", name of " + std::to_string(length));
        ASSERT_TRUE(FillForm(editor.form, {"", "", "", ""}));
        std::string name = Typed(rng, length, TypeableInNameTheSaveTakes);
        TypeInto(editor, IDC_TRIGGER_NAME, name);
        TypeInto(editor, IDC_DESCRIPTION, "about");
        TypeInto(editor, IDC_TRIGGER_TEXT, "text");
        ASSERT_EQ(WaitForFieldText(editor.form, IDC_TRIGGER_TEXT, "text"), "text");
        EXPECT_EQ(FieldText(editor.form, IDC_TRIGGER_NAME), Kept(name, SMALL_FIELD_LIMIT));
        EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), Messages{EditorMessage("Could not create file!", "Error")});
        std::string left = ListDirectory(".");
        EXPECT_EQ(left.size(), 0u) << "no file and no temporary file left: " << left.size() << " characters of names";
    }
}

}  // namespace
