// trigtool write FILE ...: one trigger file written through WriteTriggerFile,
// with the editor's refusals in the editor's words.
#include "trigtool.h"

#include "ansi_text.h"
#include "save_checks.h"
#include "trigger_file.h"
#include "win32_handles.h"

#include <cwchar>

namespace {

struct WriteArguments {
    const wchar_t* file = nullptr;
    const wchar_t* name = nullptr;
    const wchar_t* description = nullptr;
    const wchar_t* title = nullptr;
    const wchar_t* text = nullptr;
    const wchar_t* textFile = nullptr;
};

bool ParseWriteArguments(int count, wchar_t** arguments, WriteArguments& parsed, std::string& error)
{
    struct Option {
        const wchar_t* flag;
        const wchar_t* WriteArguments::*value;
    } const options[] = {
        {L"--name", &WriteArguments::name},          {L"--description", &WriteArguments::description},
        {L"--title", &WriteArguments::title},        {L"--text", &WriteArguments::text},
        {L"--text-file", &WriteArguments::textFile},
    };
    for (int at = 0; at < count; ++at) {
        const wchar_t* argument = arguments[at];
        if (std::wcsncmp(argument, L"--", 2) != 0) {
            if (parsed.file) {
                error = "write takes one trigger file";
                return false;
            }
            parsed.file = argument;
            continue;
        }
        const Option* option = nullptr;
        for (const Option& known : options)
            if (std::wcscmp(known.flag, argument) == 0)
                option = &known;
        if (!option) {
            error = "unknown option " + EntryNameText(argument);
            return false;
        }
        if (at + 1 >= count) {
            error = "missing value after " + EntryNameText(argument);
            return false;
        }
        parsed.*(option->value) = arguments[++at];
    }
    if (!parsed.file) {
        error = "write needs the trigger file to write";
        return false;
    }
    if (!parsed.name || !parsed.description || (parsed.text == nullptr) == (parsed.textFile == nullptr)) {
        error = "write needs --name, --description and one of --text and --text-file";
        return false;
    }
    return true;
}

// A field's text in 8 bits, no longer than a field holds: the editor's
// fields take no more than that, nor characters the code page lacks.
bool FieldArgument(const wchar_t* argument, const char* option, std::string& text, std::string& error)
{
    if (!argument) {
        text.clear();
        return true;
    }
    if (!ExactEightBitText(argument, text)) {
        error = std::string(option) + " holds characters the hub's 8-bit code page cannot write";
        return false;
    }
    if (text.size() > TRIGGER_FIELD_MAX_TEXT) {
        error = std::string(option) + " is longer than the " + std::to_string(TRIGGER_FIELD_MAX_TEXT) +
                " bytes a field holds";
        return false;
    }
    return true;
}

bool ReadWholeFile(const wchar_t* path, std::string& bytes, std::string& error)
{
    UniqueHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) {
        error = "cannot open " + EntryNameText(path) + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            error = "cannot read " + EntryNameText(path) + " (error " + std::to_string(GetLastError()) + ")";
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(buffer, got);
    }
}

int Refuse(const SaveMessage& message)
{
    Fail(message.text);
    return TOOL_REFUSED;
}

}  // namespace

int RunWrite(int count, wchar_t** arguments)
{
    WriteArguments parsed;
    std::string error;
    if (!ParseWriteArguments(count, arguments, parsed, error))
        return FailUsage(error);

    // In the editor's order: name, description, title, then the text.
    std::string name, description, title, text;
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
    if (parsed.textFile ? !ReadWholeFile(parsed.textFile, text, error) : !ExactEightBitText(parsed.text, text)) {
        Fail(parsed.textFile ? error : "--text holds characters the hub's 8-bit code page cannot write");
        return TOOL_REFUSED;
    }
    if (text.find('\0') != std::string::npos) {
        Fail("the text holds a NUL byte, which a trigger's text cannot hold");
        return TOOL_REFUSED;
    }
    if (const SaveMessage* refused = RefuseTriggerText(text))
        return Refuse(*refused);

    std::string path;
    std::string shownPath = EntryNameText(parsed.file);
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
    return TOOL_DONE;
}
