#include "editor_actions.h"
#include "editor_ids.h"
#include "save_checks.h"

#include "ansi_text.h"
#include "trigger_file.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The fields are read as the user sees them (UTF-16) and spelt in the 8-bit
// code page only where every character has its own spelling: a look-alike
// or a "?" saved in place of what was typed is refused instead.
constexpr SaveMessage NAME_NOT_IN_CODE_PAGE{"Name field has characters this code page doesn't have!", "Error"};
constexpr SaveMessage DESCRIPTION_NOT_IN_CODE_PAGE{"Description field has characters this code page doesn't have!",
                                                   "Error"};
constexpr SaveMessage TITLE_NOT_IN_CODE_PAGE{"User command title field has characters this code page doesn't have!",
                                             "Error"};
constexpr SaveMessage TEXT_NOT_IN_CODE_PAGE{"Trigger text field has characters this code page doesn't have!", "Error"};

void ShowMessage(HWND form, const SaveMessage& message)
{
    MessageBoxA(form, message.text, message.caption, MB_OK);
}

bool IsHighSurrogate(wchar_t unit)
{
    return unit >= 0xd800 && unit < 0xdc00;
}

// Copies a one-line field into a zero-filled header field, at most 255 bytes
// and the NUL, cut between two characters; the save checks then judge what
// it holds. False when a character has no spelling in the code page.
bool CopyFieldInto(HWND form, int id, char (&field)[TRIGGER_FIELD_SIZE])
{
    wchar_t typed[TRIGGER_FIELD_SIZE];
    std::size_t units = static_cast<std::size_t>(GetDlgItemTextW(form, id, typed, TRIGGER_FIELD_SIZE));
    if (units > 0 && units == TRIGGER_FIELD_MAX_TEXT && IsHighSurrogate(typed[units - 1]))
        --units;  // the rest of that character was not read
    std::wstring_view text(typed, units);
    std::size_t length = 0;
    if (!ExactEightBitLength(text, length))
        return false;
    // A character of two bytes (a double-byte code page) can take a text of
    // 255 characters past 255 bytes: whole characters are dropped from the
    // end until it fits.
    while (length > TRIGGER_FIELD_MAX_TEXT) {
        text.remove_suffix(text.size() >= 2 && IsHighSurrogate(text[text.size() - 2]) ? 2 : 1);
        if (!ExactEightBitLength(text, length))
            return false;
    }
    std::memset(field, 0, sizeof field);
    return SpellExactEightBit(text, field, length);
}

// A field's whole text as the user sees it, sized from what the field holds
// so that nothing is cut, also a text longer than the field's limit (setting
// a text is not bound by it). Null when the buffer cannot be had.
std::unique_ptr<wchar_t[]> CopyWideText(HWND field, std::size_t& units)
{
    int held = GetWindowTextLengthW(field);
    std::unique_ptr<wchar_t[]> text(new (std::nothrow) wchar_t[static_cast<std::size_t>(held) + 1]);
    if (!text)
        return nullptr;
    int copied = GetWindowTextW(field, text.get(), held + 1);
    units = copied > 0 ? static_cast<std::size_t>(copied) : 0;
    return text;
}

// The trigger text in the code page. Null with the message to show when it
// cannot be had.
std::unique_ptr<char[]> CopyTriggerText(HWND form, std::size_t& length, const SaveMessage*& refused)
{
    std::size_t units = 0;
    std::unique_ptr<wchar_t[]> wide = CopyWideText(GetDlgItem(form, IDC_TRIGGER_TEXT), units);
    refused = &SAVE_OUT_OF_MEMORY;
    if (!wide)
        return nullptr;
    std::wstring_view typed(wide.get(), units);
    if (!ExactEightBitLength(typed, length)) {
        refused = &TEXT_NOT_IN_CODE_PAGE;
        return nullptr;
    }
    std::unique_ptr<char[]> text(new (std::nothrow) char[length + 1]);
    if (!text)
        return nullptr;
    if (!SpellExactEightBit(typed, text.get(), length)) {
        refused = &TEXT_NOT_IN_CODE_PAGE;
        return nullptr;
    }
    text[length] = '\0';
    refused = nullptr;
    return text;
}

}  // namespace

void SaveTrigger(HWND form)
{
    TriggerHeader header = {};

    if (!CopyFieldInto(form, IDC_TRIGGER_NAME, header.name)) {
        ShowMessage(form, NAME_NOT_IN_CODE_PAGE);
        return;
    }
    if (const SaveMessage* refused = RefuseTriggerName(TriggerFieldText(header.name))) {
        ShowMessage(form, *refused);
        return;
    }
    if (!CopyFieldInto(form, IDC_DESCRIPTION, header.description)) {
        ShowMessage(form, DESCRIPTION_NOT_IN_CODE_PAGE);
        return;
    }
    if (const SaveMessage* refused = RefuseTriggerDescription(TriggerFieldText(header.description))) {
        ShowMessage(form, *refused);
        return;
    }
    if (!CopyFieldInto(form, IDC_USER_COMMAND_TITLE, header.userCommandTitle)) {  // empty: no menu entry
        ShowMessage(form, TITLE_NOT_IN_CODE_PAGE);
        return;
    }

    std::size_t textLength = 0;
    const SaveMessage* refused = nullptr;
    std::unique_ptr<char[]> text = CopyTriggerText(form, textLength, refused);
    if (!text) {
        ShowMessage(form, *refused);
        return;
    }
    std::string_view textView(text.get(), textLength);
    if (const SaveMessage* empty = RefuseTriggerText(textView)) {
        ShowMessage(form, *empty);
        return;
    }

    // The name as given, relative to the current directory.
    char fileName[TRIGGER_FIELD_SIZE + sizeof ".trig"];
    // The buffer holds the longest name the field can hold and ".trig": the
    // name is never cut, so the count snprintf returns says nothing new.
    static_cast<void>(std::snprintf(fileName, sizeof fileName, "%s.trig", header.name));

    SaveMessage saved = SaveResultMessage(WriteTriggerFile(fileName, header, textView));
    MessageBoxA(form, saved.text, saved.caption ? saved.caption : fileName, MB_OK);
}
