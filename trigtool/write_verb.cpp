// trigtool write FILE ...: one trigger file written through WriteTriggerFile,
// with the editor's refusals in the editor's words.
#include "trigtool.h"

#include "eight_bit_text.h"
#include "save_checks.h"
#include "tool_output.h"
#include "tool_platform.h"
#include "trigger_file.h"
#include "trigger_folder_check.h"
#include "write_text_file.h"
#include "write_texts.h"

#include <cwchar>

namespace {

struct WriteArguments {
    const wchar_t* file = nullptr;
    const wchar_t* name = nullptr;
    const wchar_t* description = nullptr;
    const wchar_t* title = nullptr;
    const wchar_t* text = nullptr;
    const wchar_t* textFile = nullptr;
    const wchar_t* textEncoding = nullptr;
    const wchar_t* from = nullptr;  // the trigger whose fields and text the others replace
    bool escapePipes = false;
};

struct Option {
    const wchar_t* flag;
    const wchar_t* WriteArguments::*value;
};
const Option OPTIONS[] = {
    {L"--name", &WriteArguments::name},          {L"--description", &WriteArguments::description},
    {L"--title", &WriteArguments::title},        {L"--text", &WriteArguments::text},
    {L"--text-file", &WriteArguments::textFile}, {L"--text-encoding", &WriteArguments::textEncoding},
    {L"--from", &WriteArguments::from},
};
// The one option without a value.
constexpr wchar_t ESCAPE_PIPES[] = L"--escape-pipes";

// Matches the whole word, case included, and gives null for anything else. The parser also calls
// it on the word after an option, to tell a value from the next option.
const Option* FindOption(const wchar_t* argument)
{
    for (const Option& known : OPTIONS)
        if (std::wcscmp(known.flag, argument) == 0)
            return &known;
    return nullptr;
}

// The folder resolved, with its final backslash; as given when it cannot be.
std::wstring FullFolder(const std::wstring& folder)
{
    std::wstring full = FullPath(folder.empty() ? L"." : folder.c_str());
    if (full.empty())
        return folder;
    if (full.back() != L'\\')
        full += L'\\';
    return full;
}

bool ParseWriteArguments(int count, wchar_t** arguments, WriteArguments& parsed, std::string& error)
{
    for (int at = 0; at < count; ++at) {
        const wchar_t* argument = arguments[at];
        if (std::wcscmp(argument, ESCAPE_PIPES) == 0) {
            if (parsed.escapePipes) {
                error = "--escape-pipes is given twice";
                return false;
            }
            parsed.escapePipes = true;
            continue;
        }
        if (std::wcsncmp(argument, L"--", 2) != 0) {
            if (parsed.file) {
                error = "write takes one trigger file";
                return false;
            }
            parsed.file = argument;
            continue;
        }
        const Option* option = FindOption(argument);
        if (!option) {
            error = "unknown option " + EntryNameText(argument);
            return false;
        }
        // "--name --description d": the name is what is missing, not the
        // description's option word taken as the name.
        if (at + 1 >= count || FindOption(arguments[at + 1]) || std::wcscmp(arguments[at + 1], ESCAPE_PIPES) == 0) {
            error = "missing value after " + EntryNameText(argument);
            return false;
        }
        if (parsed.*(option->value)) {
            error = EntryNameText(argument) + " is given twice";
            return false;
        }
        parsed.*(option->value) = arguments[++at];
    }
    if (!parsed.file) {
        error = "write needs the trigger file to write";
        return false;
    }
    if (parsed.text && parsed.textFile) {
        error = "write takes one of --text and --text-file";
        return false;
    }
    if (parsed.from)  // every field not given is the trigger's own
        return true;
    if (!parsed.name || !parsed.description || (parsed.text == nullptr) == (parsed.textFile == nullptr)) {
        error = "write needs --name, --description and one of --text and --text-file, or --from TRIGGER";
        return false;
    }
    if (parsed.textEncoding && !parsed.textFile) {
        error = "--text-encoding goes with --text-file or --from";
        return false;
    }
    return true;
}

// The trigger --from names, read as the plug-in reads it.
bool ReadFromTrigger(const wchar_t* from, TriggerFile& trigger, std::string& error)
{
    std::string path;
    std::string shown = EntryNameText(from);
    if (!ExactEightBitText(from, path)) {
        error = shown + ": the hub's 8-bit code page cannot write this file name";
        return false;
    }
    if (!ReadTriggerFile(path.c_str(), trigger)) {
        error = shown + ": cannot be read as a trigger (trigtool show " + shown + " tells why)";
        return false;
    }
    return true;
}

// Each "|" of text as "&#124;", which clients show as "|" and which ends no
// reply.
std::string EscapedPipes(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        if (c == '|')
            escaped += "&#124;";
        else
            escaped += c;
    }
    return escaped;
}

// A field's text in 8 bits, no longer than a field holds: the editor's
// fields take no more than that, nor characters the code page lacks.
bool FieldArgument(const wchar_t* argument, const char* option, std::string& text, std::string& error)
{
    // Only the title can arrive null here, since parsing insists on the name and description; an
    // absent title becomes an empty field.
    if (!argument) {
        text.clear();
        return true;
    }
    if (!ExactEightBitText(argument, text)) {
        error = std::string(option) + " holds characters the hub's 8-bit code page cannot write";
        return false;
    }
    // Measured after conversion, in bytes; a text of exactly the maximum passes.
    if (text.size() > TRIGGER_FIELD_MAX_TEXT) {
        error = std::string(option) + " is longer than the " + std::to_string(TRIGGER_FIELD_MAX_TEXT) +
                " bytes a field holds";
        return false;
    }
    return true;
}

// The length of path resolved against the current folder; 0 when it
// cannot be resolved.
std::size_t ResolvedLength(const wchar_t* path)
{
    return FullPath(path).size();
}

// Whether name (8-bit) is taken in the folder (wide, with its final
// backslash, or empty for the current one).
bool NameTakenBeside(std::string_view name, const void* context)
{
    std::wstring path = *static_cast<const std::wstring*>(context);
    std::wstring wide;
    if (!WideFromEightBit(name, wide))
        return false;
    return KindOfPath((path + wide).c_str()) != PathKind::Missing;
}

void PrintFindings(const char* heading, const std::string& file, const std::vector<std::string>& lines)
{
    if (lines.empty())
        return;
    Print(heading);
    for (const std::string& line : lines)
        Print(std::string("  ").append(file).append(": ").append(line).append("\n"));
}

// The part of path after its folder.
std::size_t NameStart(const wchar_t* path)
{
    std::size_t start = 0;
    for (std::size_t at = 0; path[at]; ++at)
        if (path[at] == L'\\' || path[at] == L'/' || path[at] == L':')
            start = at + 1;
    return start;
}

struct OnDiskName {
    std::wstring name;
};

void NoteOnDiskName(const TriggerFolderEntry& entry, void* context)
{
    static_cast<OnDiskName*>(context)->name = entry.name;
}

// The name of the file path names now, as the folder lists it (Windows
// drops a name's trailing dots and blanks and ignores its case); empty when
// there is none.
std::wstring NameOnDisk(const std::wstring& folder, std::wstring name)
{
    while (!name.empty() && (name.back() == L'.' || name.back() == L' '))
        name.pop_back();
    OnDiskName found;
    if (name.empty() || KindOfPath((folder + name).c_str()) != PathKind::File)
        return L"";
    (void)ListOneTriggerEntry(folder.c_str(), name.c_str(), NoteOnDiskName, &found);
    if (found.name.empty())
        return name;
    return found.name;
}

// check's rules on the trigger just written (as name, in the folder as
// typed) and the folder it lies in; the exit code check would give for it.
int ReportWritten(const std::wstring& folder, const std::wstring& name, const std::string& changedName, bool replaced)
{
    std::string shownName = EntryNameText(name.c_str());
    std::string shownFolder = EntryNameText(folder.empty() ? L".\\" : folder.c_str());
    if (shownFolder.back() != '\\' && shownFolder.back() != '/' && shownFolder.back() != ':')
        shownFolder += '\\';

    FolderCheck check = CheckTriggerFolder(folder.c_str());
    AddEntriesNotListed(folder.c_str(), check);
    WrittenFindings findings =
        FindingsOfWritten(check.entries, check.unread, shownName, NameTakenBeside, &folder, shownFolder);
    // A trigger replaced through another name is a warning: the operator
    // may not have meant it.
    if (!changedName.empty() && replaced)
        findings.warnings.insert(findings.warnings.begin(), changedName);
    else if (!changedName.empty())
        findings.notes.insert(findings.notes.begin(), changedName);
    std::string typedPath = shownFolder + shownName;
    std::string triggerFolder;
    if (BelowTriggerFolder(EntryNameText(folder.c_str()), TRIGGER_FOLDER + 2, triggerFolder) ||
        BelowTriggerFolder(EntryNameText(FullFolder(folder).c_str()), TRIGGER_FOLDER + 2, triggerFolder)) {
        findings.warnings.insert(findings.warnings.begin(), InSubFolderText(triggerFolder, typedPath));
        findings.unread = true;
    }
    if (IsTheHubsFolder(folder)) {  // as check tells of the hub's folder
        const std::wstring triggerFolder = folder + (TRIGGER_FOLDER_WIDE + 2);
        findings.warnings.insert(findings.warnings.begin(),
                                 TriggerElsewhereText(UnreadPlace::HubFolder, typedPath, shownName,
                                                      shownFolder + (TRIGGER_FOLDER + 2),
                                                      KindOfPath(triggerFolder.c_str()) == PathKind::Folder,
                                                      NameTakenBeside, &triggerFolder));
        findings.unread = true;
    }
    if (findings.warnings.empty() && findings.notes.empty())
        return TOOL_DONE;
    PrintFindings("Warnings:\n", shownName, findings.warnings);
    PrintFindings("Notes:\n", shownName, findings.notes);
    Print(WrittenSummaryLine(findings) + "\n");
    if (findings.refused)
        return TOOL_REFUSED;
    return findings.warnings.empty() ? TOOL_DONE : TOOL_WARNINGS;
}

// The text of --text or --text-file in 8 bits, or the --from trigger's own
// (read again in the encoding given), with each "|" escaped when asked,
// into text (held by typed or fromFile); false with error when it cannot be
// had or holds a NUL.
bool SpellTextArgument(const WriteArguments& parsed, TextEncoding encoding, TriggerFile& from, EightBitText& fromFile,
                       std::string& typed, std::string_view& text, std::string& error)
{
    if (parsed.textFile) {
        if (!ReadTextFile(parsed.textFile, encoding, fromFile, error))
            return false;
        text = fromFile.View();
    } else if (parsed.text) {
        if (!ExactEightBitText(parsed.text, typed)) {
            error = NameMissingCharacter(parsed.text, "--text");
            return false;
        }
        text = typed;
    } else if (parsed.textEncoding) {
        FileBytes bytes;
        bytes.size = from.body.size();
        bytes.data.reset(new char[bytes.size + 1]);
        from.body.copy(bytes.data.get(), bytes.size);
        std::string().swap(from.body);
        if (!DecodeText(bytes, encoding, EntryNameText(parsed.from) + "'s text", fromFile, error))
            return false;
        text = fromFile.View();
    } else {
        text = from.body;
    }
    if (parsed.escapePipes) {
        typed = EscapedPipes(text);
        text = typed;
    }
    if (text.find('\0') != std::string_view::npos) {
        error = "the text holds a NUL byte, which a trigger's text cannot hold";
        return false;
    }
    return true;
}

}  // namespace

int RunWrite(int count, wchar_t** arguments)
{
    WriteArguments parsed;
    std::string error;
    if (!ParseWriteArguments(count, arguments, parsed, error))
        return FailUsage(error);
    TextEncoding encoding = TextEncoding::FromMark;
    if (parsed.textEncoding && !ParseTextEncoding(parsed.textEncoding, encoding))
        return FailUsage("--text-encoding takes ansi, utf-8 or utf-16");

    TriggerFile from;
    if (parsed.from && !ReadFromTrigger(parsed.from, from, error)) {
        Fail(error);
        return TOOL_REFUSED;
    }
    // Each text spelt in 8 bits (each not given the --from trigger's own),
    // then the save's checks in their order: the first that fails is told,
    // in the editor's words or write's own.
    std::string name, description, title, typedText, errors[4];
    auto field = [&](const wchar_t* given, const char* option, const char(&own)[TRIGGER_FIELD_SIZE], std::string& text,
                     std::string& fieldError) {
        if (given || !parsed.from)
            return FieldArgument(given, option, text, fieldError);
        text.assign(TriggerFieldText(own));
        return true;
    };
    bool nameSpelt = field(parsed.name, "--name", from.header.name, name, errors[0]);
    bool descriptionSpelt = field(parsed.description, "--description", from.header.description, description, errors[1]);
    bool titleSpelt = field(parsed.title, "--title", from.header.userCommandTitle, title, errors[2]);
    EightBitText fromFile;
    std::string_view text;
    bool textSpelt = SpellTextArgument(parsed, encoding, from, fromFile, typedText, text, errors[3]);
    SaveVerdict verdict = CheckTriggerToSave(
        {{name, nameSpelt}, {description, descriptionSpelt}, {title, titleSpelt}, {text, textSpelt}});
    if (verdict.stopped) {
        Fail(verdict.refused ? verdict.refused->text : errors[static_cast<std::size_t>(verdict.at)]);
        return TOOL_REFUSED;
    }

    std::string path;
    if (!ExactEightBitText(parsed.file, path)) {
        Fail(EntryNameText(parsed.file) + ": the hub's 8-bit code page cannot write this file name");
        return TOOL_REFUSED;
    }
    const std::size_t nameStart = NameStart(parsed.file);
    const std::wstring folder(parsed.file, nameStart);
    const std::wstring givenName(parsed.file + nameStart);
    const std::wstring replaced = NameOnDisk(folder, givenName);
    WriteTriggerResult result = WriteTriggerFile(path.c_str(), verdict.header, text);
    // The file as it is shown, made once the write is done: the write
    // itself needs only its 8-bit path.
    std::string shownPath = EntryNameText(parsed.file);
    SaveMessage message = SaveResultMessage(result);
    if (result != WriteTriggerResult::Success) {
        std::string failure = shownPath + ": " + message.text;
        std::size_t length = ResolvedLength(parsed.file);
        if (length > LONGEST_OPENABLE_PATH)
            failure.append(" ").append(PathTooLongToWriteText(length));
        Fail(failure);
        return TOOL_REFUSED;
    }
    // Told as the file Windows wrote, which a name with trailing dots or
    // blanks, or another case of a file there, is not.
    std::wstring written = NameOnDisk(folder, givenName);
    if (written.empty())
        written = givenName;
    std::string changed;
    if (written != givenName) {
        changed = WrittenAsText(EntryNameText(givenName.c_str()), EntryNameText(written.c_str()), !replaced.empty());
        shownPath = EntryNameText((folder + written).c_str());
    }
    Print(shownPath + ": " + message.text + "\n");
    return ReportWritten(folder, written, changed, !replaced.empty());
}
