// "Load" through the real open-file dialog: what the dialog offers, what a
// chosen file puts into the form, and files that change nothing.
#include "editor_ids.h"
#include "editor_test_support.h"

#include <gtest/gtest.h>

namespace {

using EditorLoad = EditorTest;

// The text holds a line break, a | and a $, so a load that cut or changed it at one of these fails
// the comparison with ReadForm.
const FormTexts RULES = {"rules", "Shows the rules", "Hub rules", "Be nice.\r\nNo spam | no $ either."};
// What the form holds before a load; longer than every loaded text.
const FormTexts TYPED = {"typed name that is long", "typed description that is long", "typed title that is long",
                         "typed text\r\nover two lines that are long"};

std::string InScratch(const ScratchDirectory& scratch, const std::string& name)
{
    // The tests write their files under bare names, relative to the current directory; the dialog
    // gets the same files with the scratch directory in front, so that the folder it happens to
    // show does not matter.
    return scratch.Path() + "\\" + name;
}

// Loads the file through the dialog; false when the dialog did not behave.
bool LoadThroughDialog(const Editor& editor, const std::string& path)
{
    // A null dialog stops the && before ChooseFileInOpenDialog could be handed it. True means only
    // that the dialog is gone, not that the form's thread has finished reading the file.
    HWND openDialog = ClickLoadAndWaitForOpenDialog(editor);
    return openDialog && ChooseFileInOpenDialog(openDialog, path);
}

TEST_F(EditorLoad, TheOpenDialogOffersTriggerFilesAndCancelChangesNothing)
{
    // The fields must hold something first, or a Cancel that emptied them would go unnoticed.
    ASSERT_TRUE(FillForm(editor.form, TYPED));
    HWND openDialog = ClickLoadAndWaitForOpenDialog(editor);
    ASSERT_NE(openDialog, nullptr) << "no open-file dialog owned by the form";

    EXPECT_EQ(WindowText(openDialog), "Open") << "no title of our own";
    HWND types = GetDlgItem(openDialog, OPEN_DIALOG_FILE_TYPES);
    // SendToWindow gives no value on time-out, and an empty optional equals no LRESULT, so a stuck
    // dialog fails here instead of passing.
    EXPECT_EQ(SendToWindow(types, CB_GETCOUNT, 0, 0), LRESULT{1}) << "one filter";
    EXPECT_EQ(SendToWindow(types, CB_GETCURSEL, 0, 0), LRESULT{0});
    EXPECT_EQ(WindowText(types), "Trigger Files");
    EXPECT_EQ(WindowText(GetDlgItem(openDialog, OPEN_DIALOG_FILE_NAME)), "") << "the name buffer starts empty";
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(openDialog, OPEN_DIALOG_READ_ONLY))) << "the read-only box is shown";

    ASSERT_TRUE(CloseDialog(openDialog, IDCANCEL));
    // AnswerMessages returns once the form is idle with no box open, so the empty list shows that
    // nothing came up, and ReadForm then sees the final state.
    EXPECT_EQ(AnswerMessages(editor), std::vector<MessageBoxContent>{});
    EXPECT_EQ(ReadForm(editor.form), TYPED);
}

TEST_F(EditorLoad, FillsEveryFieldReplacingWhatItHeld)
{
    ASSERT_TRUE(WriteTrigger("rules.trig", RULES));
    ASSERT_TRUE(FillForm(editor.form, TYPED));
    ASSERT_TRUE(LoadThroughDialog(editor, InScratch(scratch, "rules.trig")));
    EXPECT_EQ(AnswerMessages(editor), std::vector<MessageBoxContent>{}) << "loading shows nothing";
    EXPECT_EQ(ReadForm(editor.form), RULES);
}

TEST_F(EditorLoad, AFileOfOnlyTheHeadEmptiesTheTextField)
{
    const FormTexts headOnly = {"bare", "Only a head", "", ""};
    ASSERT_TRUE(WriteTrigger("bare.trig", headOnly));
    std::string bytes;
    ASSERT_TRUE(ReadBytesFromFile("bare.trig", bytes));
    // Three head fields of 256 bytes each make 768; the empty text adds nothing after them.
    ASSERT_EQ(bytes.size(), 768u);

    ASSERT_TRUE(FillForm(editor.form, TYPED));
    ASSERT_TRUE(LoadThroughDialog(editor, InScratch(scratch, "bare.trig")));
    EXPECT_EQ(AnswerMessages(editor), std::vector<MessageBoxContent>{});
    EXPECT_EQ(ReadForm(editor.form), headOnly) << "title and text fields emptied";
}

TEST_F(EditorLoad, AnEmptyOrShortFileChangesNothingAndShowsNothing)
{
    // The bytes are those of a valid trigger, so only the length can be the reason for ignoring
    // the file.
    const std::string head = TriggerBytes(RULES).substr(0, 768);
    // 256 ends exactly after the name field, and 767 is one byte short of a head. The test above
    // loads a file of 768 bytes, so the two together fix the limit.
    for (std::size_t size : {0u, 1u, 256u, 767u}) {
        ASSERT_TRUE(WriteBytesToFile("short.trig", head.substr(0, size))) << size;
        // Filled again in each round, so that a field changed by one size cannot affect the result
        // of the next.
        ASSERT_TRUE(FillForm(editor.form, TYPED));
        ASSERT_TRUE(LoadThroughDialog(editor, InScratch(scratch, "short.trig"))) << size;
        EXPECT_EQ(AnswerMessages(editor), std::vector<MessageBoxContent>{}) << "file of " << size << " bytes";
        EXPECT_EQ(ReadForm(editor.form), TYPED) << "file of " << size << " bytes";
    }
}

TEST_F(EditorLoad, AHeadFieldWithoutNulGivesItsFirst255Characters)
{
    // Not written by the editor, but a file may hold it: the field's text
    // must not run on into the next field.
    std::string bytes = std::string(256, 'n') + std::string(256, 'd') + std::string(256, 't') + "body";
    ASSERT_TRUE(WriteBytesToFile("full.trig", bytes));
    ASSERT_TRUE(LoadThroughDialog(editor, InScratch(scratch, "full.trig")));
    // The 256th byte of each field is dropped, as the place of the missing NUL. The text still
    // starts at offset 768, so it is "body" with no t in front.
    EXPECT_EQ(ReadForm(editor.form),
              (FormTexts{std::string(255, 'n'), std::string(255, 'd'), std::string(255, 't'), "body"}));
}

TEST_F(EditorLoad, LoadThenSaveGivesBackTheSameBytes)
{
    // 8-bit text goes into the fields and back unchanged; a body longer than
    // an edit field's default limit (30,000 characters here, 32,767 on
    // Windows) is loaded and saved whole.
    std::string body;
    // Whole lines of 23 bytes are added until 65,534 is reached: 2,850 lines, 65,550 bytes. The
    // literal is split after \xA3 because the 5 would otherwise be read as a further digit of the
    // hex escape.
    while (body.size() < 2 * 32767)
        body += "Caf\xE9 au lait \xA3"
                "5 | $ \t\r\n";
    const FormTexts trigger = {"caf\xE9", "R\xE8gles du hub", "Men\xFC \xBB info", body};
    ASSERT_TRUE(WriteTrigger("caf\xE9.trig", trigger));
    std::string original;
    ASSERT_TRUE(ReadBytesFromFile("caf\xE9.trig", original));

    ASSERT_TRUE(LoadThroughDialog(editor, InScratch(scratch, "caf\xE9.trig")));
    EXPECT_EQ(ReadForm(editor.form), trigger);
    // With the loaded file gone, the bytes read below can only come from the save.
    ASSERT_TRUE(DeleteFileA("caf\xE9.trig"));
    EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), std::vector{EditorMessage("Saved successfully.", "caf\xE9.trig")});
    std::string saved;
    ASSERT_TRUE(ReadBytesFromFile("caf\xE9.trig", saved));
    EXPECT_EQ(saved.size(), original.size());
    // Compared inside EXPECT_TRUE so that a failure does not print both long strings; the sizes
    // are reported just above.
    EXPECT_TRUE(saved == original) << "the saved file differs from the loaded one";
}

TEST_F(EditorLoad, EveryByteTheSaveRulesTakeIsSavedAsItWasLoaded)
{
    // Every 8-bit byte, also those code page 1252 leaves undefined (81, 8D,
    // 8F, 90, 9D), goes into the wide fields and back as itself: the save's
    // exactness check refuses none of them, and its other rules, restated
    // here, none of these texts.
    const char* rules = "every byte from the space up taken in the description, the title and the text, a name "
                        "without ':', none of them empty";
    std::string every;
    for (int byte = 0x20; byte <= 0xff; ++byte)
        every += static_cast<char>(byte);
    const FormTexts trigger = {"every", every.substr(0x20, 200), every.substr(0x80, 100), every + "\r\n\t" + every};
    ASSERT_TRUE(WriteTrigger("every.trig", trigger));
    std::string original;
    ASSERT_TRUE(ReadBytesFromFile("every.trig", original));

    ASSERT_TRUE(LoadThroughDialog(editor, InScratch(scratch, "every.trig")));
    ASSERT_TRUE(Settle(editor)) << "the load did not finish";  // it holds the file until then
    ASSERT_TRUE(DeleteFileA("every.trig"));
    ASSERT_TRUE(SavedByTheRestatedRules(ClickAndAnswer(editor, IDC_SAVE), "every.trig", rules));
    std::string saved;
    ASSERT_TRUE(ReadBytesFromFile("every.trig", saved));
    EXPECT_EQ(saved, original);
}

TEST_F(EditorLoad, AfterLoadingAMegabyteTriggerTypingAndPastingStillAddText)
{
    // A trigger trigtool wrote, far past an edit field's default limit: the
    // field must still take what is typed and pasted at its end.
    std::string body;
    while (body.size() < 1000 * 1000)
        body += "A line of the hub's long rules, one of many.\r\n";
    // The loop stops at 1,000,040 bytes, 21,740 lines of 46. Cutting 40 leaves "A line" at the end
    // with no line break, and the typed text follows directly on it.
    body.resize(1000 * 1000);
    ASSERT_TRUE(WriteTrigger("long.trig", {"long", "Long rules", "", body}));
    ASSERT_TRUE(LoadThroughDialog(editor, InScratch(scratch, "long.trig")));
    // The caret may be placed only once the whole text is in the field; before that, its end is
    // not the final one.
    ASSERT_TRUE(WaitUntil([&] { return WideFieldText(editor.form, IDC_TRIGGER_TEXT).size() == body.size(); }));

    ASSERT_TRUE(CaretToEnd(editor.form, IDC_TRIGGER_TEXT));
    for (wchar_t typed : std::wstring(L"Typed."))
        PostTypedCharacter(GetDlgItem(editor.form, IDC_TRIGGER_TEXT), typed);
    // 6 is the length of "Typed."; the wait is needed because the characters are posted, not sent.
    EXPECT_TRUE(WaitUntil([&] { return WideFieldText(editor.form, IDC_TRIGGER_TEXT).size() == body.size() + 6; }))
        << "typing added nothing";
    ASSERT_TRUE(CaretToEnd(editor.form, IDC_TRIGGER_TEXT));
    // 14 is the 6 typed characters plus the 8 of " Pasted.", its leading space included.
    EXPECT_TRUE(PasteIntoField(editor.form, IDC_TRIGGER_TEXT, L" Pasted.", body.size() + 14))
        << "the paste added nothing";

    ASSERT_TRUE(DeleteFileA("long.trig"));
    EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), std::vector{EditorMessage("Saved successfully.", "long.trig")});
    std::string saved;
    ASSERT_TRUE(ReadBytesFromFile("long.trig", saved));
    EXPECT_TRUE(saved == TriggerBytes({"long", "Long rules", "", body + "Typed. Pasted."}))
        << "saved " << saved.size() << " bytes";
}

TEST_F(EditorLoad, AfterLoadingFromAnotherFolderSaveWritesThere)
{
    ASSERT_TRUE(MakeDirectory("browsed"));
    ASSERT_TRUE(MakeDirectory("typed"));
    struct Case {
        const char* folder;
        bool browse;  // go into the folder first, then pick the file by its name
    };
    // Both rounds use one editor. The second starts with "Changed in browsed" still in the text
    // field, so finding RULES there again proves that the second file was loaded.
    for (const Case c : {Case{"browsed", true}, Case{"typed", false}}) {
        const std::string path = std::string(c.folder) + "\\rules.trig";
        ASSERT_TRUE(WriteTrigger(path, RULES)) << c.folder;
        HWND openDialog = ClickLoadAndWaitForOpenDialog(editor);
        ASSERT_NE(openDialog, nullptr) << c.folder;
        if (c.browse) {
            ASSERT_TRUE(BrowseInOpenDialog(openDialog, InScratch(scratch, c.folder), c.folder)) << c.folder;
            // A bare name, so the file is found only if the dialog really went into the folder.
            ASSERT_TRUE(ChooseFileInOpenDialog(openDialog, "rules.trig")) << c.folder;
        } else {
            ASSERT_TRUE(ChooseFileInOpenDialog(openDialog, InScratch(scratch, path))) << c.folder;
        }
        ASSERT_EQ(ReadForm(editor.form), RULES) << c.folder;

        // The text names the folder, so a save that went to the other round's file cannot match.
        const FormTexts changed = {"rules", "Shows the rules", "Hub rules", std::string("Changed in ") + c.folder};
        ASSERT_TRUE(SetFieldText(editor.form, IDC_TRIGGER_TEXT, changed.text));
        EXPECT_EQ(ClickAndAnswer(editor, IDC_SAVE), std::vector{EditorMessage("Saved successfully.", "rules.trig")})
            << c.folder;
        std::string bytes;
        ASSERT_TRUE(ReadBytesFromFile(path, bytes)) << c.folder;
        EXPECT_EQ(bytes, TriggerBytes(changed)) << c.folder;
        EXPECT_EQ(ListDirectory(c.folder), "rules.trig") << c.folder;
    }
    // Both folders are listed and no rules.trig beside them.
    EXPECT_EQ(ListDirectory("."), "browsed typed") << "nothing saved in the folder the editor started in";
}

}  // namespace
