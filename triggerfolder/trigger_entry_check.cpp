#include "trigger_entry_check.h"

#include "command_word_rule.h"
#include "win32_handles.h"

#include <cstring>
#include <initializer_list>

namespace {

// Whether Windows takes the path for a device: it then resolves to the
// device's own path ("\\.\NUL"), whatever folder it names (a folder given
// as "\\.\C:\..." resolves to itself, with its folders).
bool NamesADevice(const char* path)
{
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH && std::strncmp(full, "\\\\.\\", 4) == 0 &&
           std::strchr(full + 4, '\\') == nullptr;
}

// Looked at again after the reader refused it, with the reader's own kind
// of open, to tell the operator which step failed.
TriggerEntryCheck WhyNotRead(const TriggerFolderEntry& entry)
{
    TriggerEntryCheck check{TriggerVerdict::CannotOpen, 0, entry.size};
    if (entry.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        check.verdict = TriggerVerdict::IsFolder;
        return check;
    }
    if (NamesADevice(entry.path)) {
        check.verdict = TriggerVerdict::DeviceName;
        return check;
    }
    UniqueHandle file(CreateFileA(entry.path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        check.error = GetLastError();
        switch (check.error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            check.verdict = TriggerVerdict::HeldOpen;
            break;
        case ERROR_ACCESS_DENIED:
            check.verdict = TriggerVerdict::AccessDenied;
            break;
        case ERROR_FILENAME_EXCED_RANGE:
            check.verdict = TriggerVerdict::PathTooLong;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            check.verdict =
                entry.naming == TriggerEntryNaming::OwnNameTooLong ? TriggerVerdict::PathTooLong : TriggerVerdict::Gone;
            break;
        default:
            break;
        }
        return check;
    }
    LARGE_INTEGER size;
    if (GetFileSizeEx(file.Get(), &size))
        check.size = static_cast<unsigned long long>(size.QuadPart);
    check.verdict = check.size == 0                    ? TriggerVerdict::Empty
                    : check.size < TRIGGER_HEADER_SIZE ? TriggerVerdict::ShorterThanHead
                                                       : TriggerVerdict::CannotReadWhole;
    return check;
}

std::string Number(unsigned long long value)
{
    return std::to_string(value);
}

// One sentence from its parts.
std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

std::string ShortNameText(const TriggerFolderEntry& entry)
{
    return Joined({"its short name ", EntryNameText(entry.shortName)});
}

std::string CommandText(std::string_view word)
{
    return Joined({"!", ShownText(word)});
}

// Why the short name did not help, as the end of a sentence.
std::string ShortNameProblemText(const TriggerFolderEntry& entry)
{
    switch (entry.shortNameProblem) {
    case ShortNameProblem::None:
        break;
    case ShortNameProblem::Missing:
        return "it has no short name (short names can be off for a volume)";
    case ShortNameProblem::Unspelt:
        return Joined({"the code page cannot write ", ShortNameText(entry), " either"});
    case ShortNameProblem::TooLong:
        return Joined({"the path by ", ShortNameText(entry), " is too long as well"});
    case ShortNameProblem::NotThisEntry:
        return Joined({ShortNameText(entry), " opens another file"});
    }
    return "";
}

bool HasEightBitByte(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

bool HasControl(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return true;
    return false;
}

bool FillsField(const char (&field)[TRIGGER_FIELD_SIZE])
{
    return TriggerFieldText(field).size() == TRIGGER_FIELD_MAX_TEXT && field[TRIGGER_FIELD_MAX_TEXT] != '\0';
}

}  // namespace

TriggerEntryCheck CheckTriggerEntry(const TriggerFolderEntry& entry, TriggerFile& file)
{
    if (!entry.path)
        return TriggerEntryCheck{TriggerVerdict::NameUnspelt, 0, entry.size};
    if (ReadTriggerFile(entry.path, file))
        return TriggerEntryCheck{TriggerVerdict::Loads, 0, entry.size};
    return WhyNotRead(entry);
}

std::string SkipReasonText(const TriggerFolderEntry& entry, const TriggerEntryCheck& check)
{
    switch (check.verdict) {
    case TriggerVerdict::Loads:
        return "";
    case TriggerVerdict::NameUnspelt:
        return Joined({"its name cannot be written in the hub's 8-bit code page, and ", ShortNameProblemText(entry)});
    case TriggerVerdict::PathTooLong:
        return Joined({"its path is too long to open (", Number(entry.fullPathLength),
                       " characters once resolved, at most ", Number(LONGEST_OPENABLE_PATH), "), and ",
                       ShortNameProblemText(entry), ": give it a shorter name"});
    case TriggerVerdict::IsFolder:
        return "it is a folder, not a file";
    case TriggerVerdict::DeviceName:
        return "Windows takes its name for the device of that name (NUL, CON, COM1...), which it opens instead of "
               "the file: give it another name";
    case TriggerVerdict::HeldOpen:
        return "another program holds it open without sharing it";
    case TriggerVerdict::AccessDenied:
        return "it may not be read (access denied)";
    case TriggerVerdict::Gone:
        return "it was gone when it was opened";
    case TriggerVerdict::CannotOpen:
        return Joined({"it cannot be opened (error ", Number(check.error), ")"});
    case TriggerVerdict::Empty:
        return "it is empty";
    case TriggerVerdict::ShorterThanHead:
        return Joined({"it is ", Number(check.size), " bytes, shorter than the ", Number(TRIGGER_HEADER_SIZE),
                       "-byte head of a trigger file"});
    case TriggerVerdict::CannotReadWhole:
        return Joined({"it could not be read whole: its text of ", Number(check.size - TRIGGER_HEADER_SIZE),
                       " bytes is too large to hold in memory, or reading failed"});
    }
    return "";
}

std::vector<TriggerWarningNote> TriggerWarnings(const TriggerFolderEntry& entry, const TriggerFile& file)
{
    std::vector<TriggerWarningNote> notes;
    auto note = [&notes](TriggerWarning kind, std::string text) { notes.push_back({kind, std::move(text)}); };

    if (entry.naming == TriggerEntryNaming::ShortNameUnspelt || entry.naming == TriggerEntryNaming::ShortNameTooLong)
        note(TriggerWarning::OpenedByShortName, Joined({"it is opened by ", ShortNameText(entry),
                                                        entry.naming == TriggerEntryNaming::ShortNameUnspelt
                                                            ? ", as the hub's 8-bit code page cannot write its own"
                                                            : Joined({", as the path by its own is too long (",
                                                                      Number(entry.fullPathLength), " characters)"}),
                                                        ": a copy on a volume without short names will not load"}));

    std::string_view word = TriggerFieldText(file.header.name);
    std::string_view description = TriggerFieldText(file.header.description);
    std::string shownWord = CommandText(word);
    CommandWordRefusal refusal = CommandWordRefusalOf(word, false);
    if (refusal == CommandWordRefusal::Empty)
        note(TriggerWarning::EmptyWord, "the command word is empty: no one can type it, and hosts usually refuse it");
    if (refusal == CommandWordRefusal::Blank)
        note(TriggerWarning::BlankInWord, Joined({"the command word ", shownWord,
                                                  " holds a space or another blank: it can never be typed as one "
                                                  "command"}));
    if (!word.empty() && word[0] == '!')
        note(TriggerWarning::BangInWord, Joined({"the command word starts with \"!\": users must type ", shownWord}));
    if (word.find_first_of("|$") != std::string_view::npos)
        note(TriggerWarning::ReservedInWord, Joined({"the command word ", shownWord,
                                                     " holds \"|\" or \"$\", which clients send escaped: typing it "
                                                     "may not reach the command"}));
    if (HasEightBitByte(word))
        note(TriggerWarning::EightBitInWord, Joined({"the command word ", shownWord,
                                                     " holds 8-bit characters: only clients set to the hub's code "
                                                     "page can type it"}));
    const struct {
        const char (&field)[TRIGGER_FIELD_SIZE];
        const char* what;
    } fields[] = {{file.header.name, "command word"},
                  {file.header.description, "description"},
                  {file.header.userCommandTitle, "menu title"}};
    for (const auto& field : fields)
        if (FillsField(field.field))
            note(TriggerWarning::FieldWithoutEnd,
                 Joined({"the ", field.what, " fills its 256 bytes without an ending NUL: its last byte is dropped"}));
    if (description.empty())
        note(TriggerWarning::EmptyDescription, "the description is empty: its help line ends after the hyphen");
    if (description.find('|') != std::string_view::npos || HasControl(description))
        note(TriggerWarning::BrokenDescription,
             "the description holds \"|\" or a control character (a line break, a TAB): the help list may show "
             "it broken");
    if (file.body.empty())
        note(TriggerWarning::EmptyText, "the text is empty: the reply is an empty chat line");
    if (file.body.find('|') != std::string::npos)
        note(TriggerWarning::PipeInText,
             "the text holds \"|\": the reply ends there, and clients read what follows as a protocol command");
    if (HasEightBitByte(file.body))
        note(TriggerWarning::EightBitInText,
             "the text holds 8-bit characters: only clients set to the hub's code page show them as meant");
    return notes;
}

TriggerWarningNote DuplicateWordNote(std::string_view word, std::string_view firstFile)
{
    return {TriggerWarning::DuplicateWord,
            Joined({CommandText(word), " is also the command word of ", firstFile,
                    ", which comes first in the plug-in's order: hosts usually refuse the later ones"})};
}
