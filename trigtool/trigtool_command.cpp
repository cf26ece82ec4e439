// trigtool's command line: the verb, the help and the version, the exit
// code, and the wait that keeps a window of its own open after an error.
#include "console_wait.h"
#include "tool_output.h"
#include "trigtool.h"

#include <cwchar>
#include <exception>

// After a wrong command line: short enough that the reason above it stays
// in a window of 25 lines.
const char* const TOOL_USAGE_TEXT = "usage:\n"
                                    "  trigtool check [FOLDER]   tells what the plug-in does with each trigger file\n"
                                    "  trigtool show FILE        shows a trigger as the plug-in hands it to the hub\n"
                                    "  trigtool write FILE --name WORD --description TEXT (--text T | --text-file F)\n"
                                    "Every option and every exit code: trigtool --help\n"
                                    "The operator's guide: Lumbrel-README.txt, beside trigtool.exe\n";

// Each paragraph one line: a console window wraps it between words with a
// hanging indent, as it does check's findings; a file or a pipe gets it
// whole. Only the usage is broken by hand, short of 80 columns.
const char* const TOOL_HELP_TEXT =
    "usage: trigtool check [FOLDER]\n"
    "       trigtool show FILE\n"
    "       trigtool write FILE --name WORD --description TEXT [--title TEXT]\n"
    "           (--text TEXT | --text-file PATH [--text-encoding ENCODING])\n"
    "           [--escape-pipes]\n"
    "       trigtool write FILE --from TRIGGER [--name WORD] [--description TEXT]\n"
    "           [--title TEXT] [--text TEXT | --text-file PATH]\n"
    "           [--text-encoding ENCODING] [--escape-pipes]\n"
    "       trigtool --help | --version\n"
    "\n"
    "check [FOLDER]\n"
    "  Lists every entry of FOLDER matching *.trig (default .\\Plugins\\Lumbrels\\, where the plug-in looks when "
    "it runs in the hub's folder) in the order the plug-in meets them: for a trigger that loads, its command word "
    "(and whether hubs refuse it), help line, menu title and text size; for a file that is skipped, why. Then what "
    "the plug-in does not read although it may be meant to (names such as rules.trig.txt, sub-folders holding "
    "triggers and, for the default folder, *.trig files in the hub's folder), warnings, notes and a summary.\n"
    "  A finding that a command mends ends with \"run: COMMAND\": the command as a Command Prompt in the same "
    "folder takes it, with the trigger's own values.\n"
    "show FILE\n"
    "  Prints a trigger file's fields and text (8-bit characters as they are, control characters as \\xNN) and "
    "the texts the plug-in hands the hub: the help line, the menu entry and a reply.\n"
    "write FILE --name WORD --description TEXT ...\n"
    "  Writes a trigger file as the editor saves one, refusing what the editor refuses with the editor's "
    "messages. An empty or missing --title gives a trigger without a menu entry.\n"
    "  A text file that starts with a UTF-8 or UTF-16 byte order mark is read in that encoding and converted into "
    "the 8-bit code page; a character the code page does not have refuses the write, named with its line. "
    "--text-encoding ansi|utf-8|utf-16 reads a file without a mark so (Notepad saves UTF-8 without one); ansi takes "
    "the bytes as they are. Without a mark or the option, the file is taken byte for byte (CR LF and 8-bit "
    "characters as they are).\n"
    "  --escape-pipes writes each \"|\" of the text as \"&#124;\", which clients show as \"|\" and which does not "
    "end the reply.\n"
    "  Once written, write tells what check would of that trigger and of the folder it lies in, with check's exit "
    "code for it: a trigger of the same command word that no longer answers, or that answers instead of it, and a "
    "name Windows changes (trailing dots and blanks, another case of a file there) among them.\n"
    "write FILE --from TRIGGER ...\n"
    "  Writes FILE with the fields and the text of the trigger file TRIGGER (which may be FILE itself), each "
    "option given replacing one of them. --text-encoding utf-8 or utf-16 without --text-file reads TRIGGER's own "
    "text again in that encoding and converts it into the 8-bit code page.\n"
    "\n"
    "exit codes:\n"
    "  0  done; for check: every trigger will answer and there is no warning\n"
    "  1  check: every trigger will answer, with warnings; write: written, with warnings\n"
    "  2  check: a file will be skipped, hubs refuse a trigger's command word, or the folder cannot be read; "
    "write: written, but hubs refuse its command word; any verb: the output could not be written; show: the file "
    "cannot be read as a trigger; write: refused, or the file could not be written\n"
    "  3  the command line is wrong\n";

namespace {

bool IsHelpRequest(const wchar_t* argument)
{
    return std::wcscmp(argument, L"--help") == 0 || std::wcscmp(argument, L"-h") == 0 ||
           std::wcscmp(argument, L"/?") == 0;
}

bool IsVerb(const wchar_t* argument)
{
    return std::wcscmp(argument, L"check") == 0 || std::wcscmp(argument, L"show") == 0 ||
           std::wcscmp(argument, L"write") == 0;
}

int RunVerb(int argc, wchar_t** argv)
{
    if (argc < 2)
        return FailUsage("no command given: run trigtool in a Command Prompt, in the hub's folder, as below");
    const wchar_t* verb = argv[1];
    try {
        // "trigtool check --help" asks for the help too, not for a folder
        // ("trigtool chek --help" is a mistyped command).
        if (IsHelpRequest(verb) || (argc == 3 && IsVerb(verb) && IsHelpRequest(argv[2]))) {
            Print(TOOL_HELP_TEXT);
            return TOOL_DONE;
        }
        if (std::wcscmp(verb, L"--version") == 0) {
            Print("trigtool " PROJECT_VERSION "\n");
            return TOOL_DONE;
        }
        if (std::wcscmp(verb, L"check") == 0)
            return RunCheck(argc - 2, argv + 2);
        if (std::wcscmp(verb, L"show") == 0)
            return RunShow(argc - 2, argv + 2);
        if (std::wcscmp(verb, L"write") == 0)
            return RunWrite(argc - 2, argv + 2);
    } catch (const std::exception& e) {  // std::bad_alloc: a folder or text too large for memory
        Fail(std::string("stopped: ") + e.what());
        return TOOL_REFUSED;
    }
    return FailUsage("unknown command (check, show, write, --help or --version)");
}

}  // namespace

int RunTrigtool(int argc, wchar_t** argv)
{
    int code = RunVerb(argc, argv);
    if (!OutputComplete()) {
        Fail("could not write the output");
        code = TOOL_REFUSED;
    }
    // Started from Explorer, the window would close before the reason is read.
    if (code != TOOL_DONE)
        (void)WaitForEnterIfAlone();
    return code;
}
