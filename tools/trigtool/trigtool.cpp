// Writes one trigger file from its command line, through the same trigger
// file module the deliverables use, so scripts get exactly the bytes the
// editor would save.
#include "trigger_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

const char* const USAGE =
    "usage: trigtool --name WORD --description TEXT [--title TEXT]\n"
    "                (--body TEXT | --body-file PATH) [--out PATH]\n"
    "Writes the trigger to PATH (default WORD.trig in the current folder).\n"
    "A body file is taken byte for byte (CR LF and 8-bit characters as they are).\n"
    "An empty or missing --title gives a trigger without a menu entry.\n";

// The flags tell an empty value from an option that was not given. The title has none because both
// cases mean the same there: no menu entry.
struct ToolArguments {
    std::string name, description, title, body, bodyFile, out;
    bool haveName = false, haveDescription = false, haveBody = false, haveBodyFile = false;
};

// Reads option and value pairs from index 1, past the program name, and stops at the first bad
// one. A value is taken whatever it looks like, so "--name --title" sets the name to "--title"; a
// repeated option keeps its last value.
bool ParseArguments(int count, char** arguments, ToolArguments& parsed, std::string& error)
{
    for (int i = 1; i < count; i += 2) {
        std::string_view option = arguments[i];
        if (i + 1 >= count) {
            error = "missing value after " + std::string(option);
            return false;
        }
        std::string value = arguments[i + 1];
        if (option == "--name") {
            parsed.name = value;
            parsed.haveName = true;
        } else if (option == "--description") {
            parsed.description = value;
            parsed.haveDescription = true;
        } else if (option == "--title") {
            parsed.title = value;
        } else if (option == "--body") {
            parsed.body = value;
            parsed.haveBody = true;
        } else if (option == "--body-file") {
            parsed.bodyFile = value;
            parsed.haveBodyFile = true;
        } else if (option == "--out") {
            parsed.out = value;
        } else {
            error = "unknown option " + std::string(option);
            return false;
        }
    }
    // Equal flags mean neither or both of --body and --body-file were given, and both cases are
    // refused.
    if (!parsed.haveName || !parsed.haveDescription || parsed.haveBody == parsed.haveBodyFile) {
        error = "--name, --description and one of --body and --body-file are needed";
        return false;
    }
    return true;
}

// Replaces bytes with the file's content; false when the file cannot be opened. Binary mode keeps
// Windows from turning CR LF into LF.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// Field texts longer than a field holds would be cut without a word: refuse them.
bool FitsField(const std::string& text, const char* what, std::string& error)
{
    // 255 bytes still fit, 256 do not, because the field keeps its last byte for the NUL.
    if (text.size() <= TRIGGER_FIELD_MAX_TEXT && text.find('\0') == std::string::npos)
        return true;
    error = std::string(what) + " is longer than " + std::to_string(TRIGGER_FIELD_MAX_TEXT) + " bytes";
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    ToolArguments parsed;
    std::string error;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    // Stops at the first check that fails, so error holds that one's message. Exit code 2 stands
    // for refused input, 1 for a file that could not be read or written.
    if (!ParseArguments(argc, argv, parsed, error) || !FitsField(parsed.name, "--name", error) ||
        !FitsField(parsed.description, "--description", error) || !FitsField(parsed.title, "--title", error)) {
        std::fprintf(stderr, "trigtool: %s\n%s", error.c_str(), USAGE);
        return 2;
    }
    // The file's bytes land in parsed.body, so from here on both sources of the text are handled
    // alike.
    if (parsed.haveBodyFile && !ReadWholeFile(parsed.bodyFile, parsed.body)) {
        std::fprintf(stderr, "trigtool: cannot read %s\n", parsed.bodyFile.c_str());
        return 1;
    }
    // WriteTriggerFile stops at the first NUL and would drop the rest of the body without a word.
    if (parsed.body.find('\0') != std::string::npos) {
        std::fprintf(stderr, "trigtool: the body holds a NUL byte; a trigger's text cannot\n");
        return 2;
    }
    // Starts out with indeterminate bytes; all three fields have to be set, since each call also
    // zero-fills its 256 bytes and the whole head goes into the file.
    TriggerHeader header;
    SetTriggerFieldText(header.name, parsed.name);
    SetTriggerFieldText(header.description, parsed.description);
    SetTriggerFieldText(header.userCommandTitle, parsed.title);
    // With --name hello and no --out this gives hello.trig.
    const std::string out = parsed.out.empty() ? parsed.name + ".trig" : parsed.out;
    switch (WriteTriggerFile(out.c_str(), header, parsed.body)) {
    case WriteTriggerResult::Success:
        std::printf("wrote %s (%u bytes of text)\n", out.c_str(), static_cast<unsigned>(parsed.body.size()));
        return 0;
    case WriteTriggerResult::CouldNotCreate:
        std::fprintf(stderr, "trigtool: could not create %s\n", out.c_str());
        return 1;
    case WriteTriggerResult::WriteFailed:
        std::fprintf(stderr, "trigtool: error while writing %s\n", out.c_str());
        return 1;
    }
    return 1;
}
