/*
 * Examines a trigger that loads and collects, in a fixed order, what an operator should know about
 * it. TriggerWarnings reads the header's fields as text, runs its tests one after another and adds
 * a note for each that applies, so one trigger can get several. The UTF-8 tests rest on
 * Utf8SequenceAt: LooksLikeUtf8 judges a field with it, and Utf8InCodePage converts one. OneWord
 * and OneLine shape the values proposed in place of a poor word or description. DuplicateWordNote
 * and LooksLikePlainText are called apart from this run.
 */
#include "trigger_warnings.h"

#include "command_word_rule.h"
#include "sentence_parts.h"
#include "shown_text.h"

#include <algorithm>

namespace {

bool HasEightBitByte(std::string_view text)
{
    // The cast matters where char is signed: there the byte 0xE9 is negative and would pass as
    // less than 0x80.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

bool HasControl(std::string_view text)
{
    // Without the cast a signed 8-bit character would be negative, so less than 0x20, and every
    // accented letter would count as a control character.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

bool FillsField(const char (&field)[TRIGGER_FIELD_SIZE])
{
    // The length alone does not tell: a field of 255 characters with its NUL in the last byte is
    // full but whole. Only a last byte other than NUL shows that a character is lost.
    return TriggerFieldText(field).size() == TRIGGER_FIELD_MAX_TEXT && field[TRIGGER_FIELD_MAX_TEXT] != '\0';
}

// The length of the UTF-8 sequence at the start of text, and its character;
// 0 when none starts there (overlong forms and surrogates are none).
std::size_t Utf8SequenceAt(std::string_view text, char32_t& character)
{
    // The first byte is read unasked, so text must not be empty; both callers loop only while some
    // is left.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
    // The lead byte gives the length, its own low bits of the character, and the least value that
    // needs that length.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, character = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, character = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (std::size_t at = 1; at < length; ++at) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits. For C3 A9 the lead leaves 3, which shifted is 0xC0,
        // and A9 adds 0x29: the character is 0xE9, "é".
        character = (character << 6) | (next & 0x3F);
    }
    // The lead byte cannot rule out all bad forms: E0 80 80 decodes to 0, below the least 0x800,
    // and F4 90 80 80 to 0x110000, past the last character.
    if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return 0;
    return length;
}

// "é as Ã©": the character as meant, in the code page or by its number, and
// the bytes as a client of the code page shows them.
std::string MisreadText(const Utf8Character& first, const HubCodePage& codePage)
{
    // A code page without a spell function is allowed and is treated like one that lacks the
    // character: the number is shown instead.
    std::string meant = codePage.spell ? codePage.spell(first.character) : "";
    if (meant.empty()) {
        meant = "U+";
        AppendHexEscape(meant, "", static_cast<unsigned>(first.character), first.character > 0xFFFF ? 6 : 4);
        for (char& c : meant)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 'a' + 'A');
    }
    return Joined({ShownText(meant), " as ", ShownText(first.bytes)});
}

// For a field the editor spells: typed again there, it is saved in the
// code page.
constexpr std::string_view RETYPE =
    "type it again in Sornak (Load, then Save), or write the trigger with trigtool write";

// A description as one line: each run of control characters a blank, each
// "|" a "/".
std::string OneLine(std::string_view text)
{
    // A control character adds a blank only after something other than a blank, so "one\r\ntwo"
    // becomes "one two" and leading ones vanish. Blanks that were typed are kept as they are,
    // except at the end.
    std::string line;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c == '|' ? '/' : c;
        }
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string CodePageText(const HubCodePage& codePage)
{
    return Joined({"code page ", Number(codePage.number)});
}

}  // namespace

std::string OneWord(std::string_view word)
{
    // "!!my  word" gives "my-word": both "!" are dropped while nothing is kept yet, the first
    // blank becomes "-", and the second is dropped because a "-" stands there already. A "!"
    // further on stays. Control characters are dropped without a "-", so a TAB between two letters
    // joins them.
    std::string kept;
    for (char c : word) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == ' ' && !kept.empty() && kept.back() != '-')
            kept += '-';
        else if (byte > 0x20 && byte != 0x7f && !(c == '!' && kept.empty()) &&
                 std::string_view("|$:%\"").find(c) == std::string_view::npos)
            kept += c;
    }
    while (!kept.empty() && kept.back() == '-')
        kept.pop_back();
    // The cut keeps the proposal within the 255 characters a field can hold beside its NUL.
    return kept.empty() ? "word" : kept.substr(0, TRIGGER_FIELD_MAX_TEXT);
}

bool Utf8InCodePage(std::string_view text, const HubCodePage& codePage, std::string& converted)
{
    // On failure converted may hold the part done so far, so a caller must not use it after false.
    converted.clear();
    if (!codePage.spell)
        return false;
    while (!text.empty()) {
        char32_t character = 0;
        std::size_t length = Utf8SequenceAt(text, character);
        if (length == 0)
            return false;
        // ASCII is copied as it is and never put to spell; only longer sequences can fail for want
        // of a character in the code page.
        if (length == 1) {
            converted += text[0];
        } else {
            std::string spelt = codePage.spell(character);
            if (spelt.empty())
                return false;
            converted += spelt;
        }
        text.remove_prefix(length);
    }
    return true;
}

bool LooksLikeUtf8(std::string_view text, Utf8Character& first)
{
    bool multiByte = false;
    while (!text.empty()) {
        char32_t character = 0;
        std::size_t length = Utf8SequenceAt(text, character);
        if (length == 0)
            return false;
        // first is filled as soon as a longer sequence is met, before the rest is known to be
        // valid, so it counts only when the result is true. Its bytes are a view into text and
        // last no longer than text does. Plain ASCII leaves multiByte false, as it reads the same
        // in either encoding.
        if (length > 1 && !multiByte) {
            multiByte = true;
            first = {character, text.substr(0, length)};
        }
        text.remove_prefix(length);
    }
    return multiByte;
}

bool IsWarning(TriggerWarning kind)
{
    return kind != TriggerWarning::EightBitInWord && kind != TriggerWarning::EightBitInText;
}

std::vector<TriggerWarningNote> TriggerWarnings(const EntryNaming& naming, const TriggerHeader& header,
                                                std::string_view text, const HubCodePage& codePage)
{
    std::vector<TriggerWarningNote> notes;
    auto note = [&notes](TriggerWarning kind, std::string what, std::string_view fix, std::string value = "") {
        // The full text is built before what is moved into the note; the other way round it would
        // lose its finding. An empty fix marks a mere note: it is told as it stands, and its what
        // stays empty, so no command follows it.
        std::string text = fix.empty() ? what : Joined({what, ": ", fix});
        notes.push_back({kind, std::move(text), fix.empty() ? std::string() : std::move(what), std::move(value)});
    };
    // A field that looks like UTF-8 is told so, and not also as 8-bit text;
    // what a fix writes instead is the field in the code page.
    auto utf8 = [&](TriggerWarning kind, const char* what, std::string_view field, std::string_view fix) {
        Utf8Character first{};
        if (!LooksLikeUtf8(field, first))
            return false;
        std::string converted;
        // A field can be valid UTF-8 and still hold a character the code page lacks. The
        // half-converted text is then thrown away, so the warning stands but proposes no value.
        if (!Utf8InCodePage(field, codePage, converted))
            converted.clear();
        note(kind,
             Joined({"the ", what, " looks like UTF-8: clients set to ", CodePageText(codePage), " show ",
                     MisreadText(first, codePage)}),
             fix, converted);
        return true;
    };

    // These are views into header, good only during this call; whatever a note keeps of them is
    // copied into its own strings.
    std::string_view word = TriggerFieldText(header.name);
    std::string_view description = TriggerFieldText(header.description);
    std::string_view title = TriggerFieldText(header.userCommandTitle);
    if (naming.naming == TriggerEntryNaming::ShortNameUnspelt || naming.naming == TriggerEntryNaming::ShortNameTooLong)
        note(TriggerWarning::OpenedByShortName,
             Joined({"it is opened by ", ShortNameText(naming),
                     naming.naming == TriggerEntryNaming::ShortNameUnspelt
                         ? ", as the hub's 8-bit code page cannot write its own"
                         : Joined({", as the path by its own is too long (", Number(naming.fullPathLength),
                                   " characters)"}),
                     ": a copy on a volume without short names will not load"}),
             naming.naming == TriggerEntryNaming::ShortNameUnspelt ? "give it a name of characters the code page has"
                                                                   : "give it a shorter name",
             OneWord(word));

    std::string shownWord = CommandText(word);
    CommandWordRefusal refusal = CommandWordRefusalOf(word, false);
    if (refusal == CommandWordRefusal::Empty)
        note(TriggerWarning::EmptyWord, "the command word is empty: no one can type it, and hubs refuse it",
             "write the trigger again with a command word", "");
    if (refusal == CommandWordRefusal::Blank)
        note(TriggerWarning::BlankInWord,
             Joined({"the command word ", shownWord,
                     " holds a blank or a control character: it can never be typed as one command, and hubs refuse "
                     "it"}),
             Joined({"write the trigger again with one word, such as ", CommandText(OneWord(word))}), OneWord(word));
    // For "!!help" the search finds position 2, and the word proposed is "help". A word of "!"
    // alone finds nothing; the limit to the word's size then gives an empty rest, where npos would
    // make substr throw.
    if (!word.empty() && word[0] == '!')
        note(TriggerWarning::BangInWord, Joined({"the command word starts with \"!\": users must type ", shownWord}),
             Joined({"if that is not meant, write the trigger again with the word ",
                     CommandText(word.substr(std::min(word.find_first_not_of('!'), word.size())))}),
             OneWord(word));
    if (word.find_first_of("|$") != std::string_view::npos)
        note(TriggerWarning::ReservedInWord,
             Joined({"the command word ", shownWord,
                     " holds \"|\" or \"$\", which clients send escaped: typing it may not reach the command"}),
             "write the trigger again with a word without them", OneWord(word));
    // The order counts: utf8 adds its own warning and returns true, so the 8-bit note is added
    // only for a word with high bytes that are not valid UTF-8.
    if (!utf8(TriggerWarning::Utf8InWord, "command word", word, RETYPE) && HasEightBitByte(word))
        note(TriggerWarning::EightBitInWord,
             Joined({"the command word holds 8-bit characters: only clients set to ", CodePageText(codePage),
                     " (the hub's) can type it"}),
             "");
    // The whole arrays are held by reference, since FillsField must see the last byte, which the
    // views taken above do not include.
    const struct {
        const char (&field)[TRIGGER_FIELD_SIZE];
        const char* what;
    } fields[] = {
        {header.name, "command word"}, {header.description, "description"}, {header.userCommandTitle, "menu title"}};
    for (const auto& field : fields)
        if (FillsField(field.field))
            note(TriggerWarning::FieldWithoutEnd,
                 Joined({"the ", field.what, " fills its 256 bytes without an ending NUL: its last byte is dropped"}),
                 "write the trigger again with a shorter one (255 bytes at most)", "255");
    // The value falls back on what the trigger does have: its menu title, or the command word when
    // there is no title.
    if (description.empty())
        note(TriggerWarning::EmptyDescription, "the description is empty: its help line ends after the hyphen",
             "write the trigger again with a description", std::string(title.empty() ? word : title));
    if (description.find('|') != std::string_view::npos || HasControl(description))
        note(TriggerWarning::BrokenDescription,
             "the description holds \"|\" or a control character (a line break, a TAB): the help list may show "
             "it broken",
             "write the trigger again with a description of one line, without \"|\"", OneLine(description));
    utf8(TriggerWarning::Utf8InDescription, "description", description, RETYPE);
    utf8(TriggerWarning::Utf8InTitle, "menu title", title, RETYPE);
    if (text.empty())
        note(TriggerWarning::EmptyText, "the text is empty: the reply is an empty chat line",
             "write the trigger again with a text", std::string(description.empty() ? word : description));
    // Unlike the other proposals this value is no whole new text, only a written form of "|"
    // itself.
    if (text.find('|') != std::string::npos)
        note(TriggerWarning::PipeInText,
             "the text holds \"|\": the reply ends there, and clients read what follows as a protocol command",
             "write the trigger again without it", "&#124;");
    std::string converted;
    // At most one of these two is added, and nothing after them, which is why the step below need
    // look only at the last note. An empty value stays empty there, so a text the code page cannot
    // hold is offered no conversion.
    if (!utf8(TriggerWarning::Utf8InText, "text", text,
              "if it was saved as UTF-8 (Notepad saves so), write the trigger again with its text read as UTF-8") &&
        HasEightBitByte(text))
        note(TriggerWarning::EightBitInText,
             Joined({"the text holds 8-bit characters: clients set to ", CodePageText(codePage),
                     " (the hub's) show them as meant, others show other characters"}),
             "");
    // A text's fix reads it again as UTF-8: only the encoding is told.
    if (!notes.empty() && notes.back().kind == TriggerWarning::Utf8InText && !notes.back().value.empty())
        notes.back().value = "utf-8";
    return notes;
}

TriggerWarningNote DuplicateWordNote(std::string_view word, std::string_view firstFile)
{
    // The word goes into the note as it is, as the clashing value; no other word is proposed,
    // because only the operator can choose one.
    std::string what = Joined({CommandText(word), " is also the command word of ", firstFile,
                               ", which comes first in the plug-in's order: hubs refuse the later ones"});
    std::string text = Joined({what, ": give one of them another command word, or delete the one not wanted"});
    return {TriggerWarning::DuplicateWord, std::move(text), std::move(what), std::string(word)};
}

bool LooksLikePlainText(std::string_view head)
{
    // The marks must be tested before the control characters: "hi" in UTF-16 is FF FE 68 00 69 00,
    // and its NULs would fail the loop below.
    if (head.starts_with("\xef\xbb\xbf") || head.starts_with("\xff\xfe") || head.starts_with("\xfe\xff"))
        return true;
    if (head.empty())
        return false;
    // Bytes from 0x80 up pass, so text in an 8-bit code page or in UTF-8 without a mark counts as
    // text too.
    for (char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7f)
            return false;
    }
    return true;
}
