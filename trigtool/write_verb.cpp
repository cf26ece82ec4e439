// trigtool write FILE ...: one trigger file written through WriteTriggerFile,
// with the editor's refusals in the editor's words.
#include "trigtool.h"

#include "ansi_text.h"
#include "save_checks.h"
#include "trigger_entry_check.h"
#include "trigger_file.h"
#include "trigger_warnings.h"
#include "write_text_file.h"

#include <cwchar>

namespace {

// Each pointer borrows a string from the command line, so nothing here is freed. Null means the
// word was not given, which differs from an empty value: --title "" leaves title non-null.
struct WriteArguments {
    const wchar_t* file = nullptr;
    const wchar_t* name = nullptr;
    const wchar_t* description = nullptr;
    const wchar_t* title = nullptr;
    const wchar_t* text = nullptr;
    const wchar_t* textFile = nullptr;
    const wchar_t* textEncoding = nullptr;
};

// Pairs an option word with the member it fills. The pointer to member lets one loop store every
// option, so a new option needs a field and a row in OPTIONS.
struct Option {
    const wchar_t* flag;
    const wchar_t* WriteArguments::*value;
};
const Option OPTIONS[] = {
    {L"--name", &WriteArguments::name},          {L"--description", &WriteArguments::description},
    {L"--title", &WriteArguments::title},        {L"--text", &WriteArguments::text},
    {L"--text-file", &WriteArguments::textFile}, {L"--text-encoding", &WriteArguments::textEncoding},
};

// Matches the whole word, case included, and gives null for anything else. The parser also calls
// it on the word after an option, to tell a value from the next option.
const Option* FindOption(const wchar_t* argument)
{
    for (const Option& known : OPTIONS)
        if (std::wcscmp(known.flag, argument) == 0)
            return &known;
    return nullptr;
}

// Fills parsed in one pass, in any word order, then checks the combination. On false, error is set
// and parsed may be half filled, so the caller must not go on with it.
bool ParseWriteArguments(int count, wchar_t** arguments, WriteArguments& parsed, std::string& error)
{
    for (int at = 0; at < count; ++at) {
        const wchar_t* argument = arguments[at];
        // Only two dashes mark an option; a word such as -x is taken as the file.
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
        if (at + 1 >= count || FindOption(arguments[at + 1])) {
            error = "missing value after " + EntryNameText(argument);
            return false;
        }
        // The stored pointer doubles as the mark that the option was seen, so a repeat is refused
        // even when the first value was empty.
        if (parsed.*(option->value)) {
            error = EntryNameText(argument) + " is given twice";
            return false;
        }
        // Stepping at past the value keeps the loop from reading it as the file or an option. A
        // value may itself start with dashes if it is no known option: --text --hello stores
        // --hello.
        parsed.*(option->value) = arguments[++at];
    }
    if (!parsed.file) {
        error = "write needs the trigger file to write";
        return false;
    }
    // The two null tests are equal when both text options are given or neither is, so this demands
    // exactly one of them.
    if (!parsed.name || !parsed.description || (parsed.text == nullptr) == (parsed.textFile == nullptr)) {
        error = "write needs --name, --description and one of --text and --text-file";
        return false;
    }
    if (parsed.textEncoding && !parsed.textFile) {
        error = "--text-encoding goes with --text-file";
        return false;
    }
    return true;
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

int Refuse(const SaveMessage& message)
{
    Fail(message.text);
    return TOOL_REFUSED;
}

}  // namespace

// Bad usage ends through FailUsage, refused content with TOOL_REFUSED. Every check comes before
// WriteTriggerFile, so a refusal there leaves the target untouched.
int RunWrite(int count, wchar_t** arguments)
{
    WriteArguments parsed;
    std::string error;
    if (!ParseWriteArguments(count, arguments, parsed, error))
        return FailUsage(error);
    TextEncoding encoding = TextEncoding::FromMark;
    if (parsed.textEncoding && !ParseTextEncoding(parsed.textEncoding, encoding))
        return FailUsage("--text-encoding takes ansi, utf-8 or utf-16");

    // In the editor's order: name, description, title, then the text.
    std::string name, description, title, typedText;
    // Each field is converted and judged before the next one is looked at, so with a bad name and
    // a bad description only the name is reported.
    if (!FieldArgument(parsed.name, "--name", name, error)) {
        Fail(error);
        return TOOL_REFUSED;
    }
    if (const SaveMessage* refused = RefuseTriggerName(name))
        return Refuse(*refused);
    if (!FieldArgument(parsed.description, "--description", description, error)) {
        Fail(error);
        return TOOL_REFUSED;
    }
    if (const SaveMessage* refused = RefuseTriggerDescription(description))
        return Refuse(*refused);
    if (!FieldArgument(parsed.title, "--title", title, error)) {
        Fail(error);
        return TOOL_REFUSED;
    }
    EightBitText fromFile;
    if (parsed.textFile ? !ReadTextFile(parsed.textFile, encoding, fromFile, error)
                        : !ExactEightBitText(parsed.text, typedText)) {
        Fail(parsed.textFile ? error : NameMissingCharacter(parsed.text, "--text"));
        return TOOL_REFUSED;
    }
    // The view owns nothing: fromFile and typedText must stay alive and unchanged until the
    // warnings at the end have read it.
    std::string_view text = parsed.textFile ? fromFile.View() : std::string_view(typedText);
    if (text.find('\0') != std::string_view::npos) {
        Fail("the text holds a NUL byte, which a trigger's text cannot hold");
        return TOOL_REFUSED;
    }
    if (const SaveMessage* refused = RefuseTriggerText(text))
        return Refuse(*refused);

    std::string path;
    std::string shownPath = EntryNameText(parsed.file);
    // WriteTriggerFile takes a narrow path, so a name that would not convert exactly is refused
    // rather than written under another name. shownPath is for messages only.
    if (!ExactEightBitText(parsed.file, path)) {
        Fail(shownPath + ": the hub's 8-bit code page cannot write this file name");
        return TOOL_REFUSED;
    }
    TriggerHeader header{};
    SetTriggerFieldText(header.name, name);
    SetTriggerFieldText(header.description, description);
    SetTriggerFieldText(header.userCommandTitle, title);
    WriteTriggerResult result = WriteTriggerFile(path.c_str(), header, text);
    SaveMessage message = SaveResultMessage(result);
    if (result != WriteTriggerResult::Success) {
        Fail(shownPath + ": " + message.text);
        return TOOL_REFUSED;
    }
    Print(shownPath + ": " + message.text + "\n");
    // Notepad saves UTF-8 without a mark: the bytes went in as they are, so
    // say what clients will see, with check's own words.
    if (fromFile.unmarked)
        for (const TriggerWarningNote& note : TriggerWarnings(EntryNaming{}, header, text, SystemCodePage()))
            if (note.kind == TriggerWarning::Utf8InText)
                Fail("warning: " + shownPath + ": " + note.text +
                     "; if the file is UTF-8, write it again with --text-encoding utf-8");
    // A warning does not change the result, because the file has already been written by then.
    return TOOL_DONE;
}
