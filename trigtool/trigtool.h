// The three verbs of trigtool and what they share: the exit codes and the
// texts of its command line (the output: tool_output.h).
#pragma once

#include <string>

// The exit codes, as --help tells them.
inline constexpr int TOOL_DONE = 0;      // check: every trigger answers, no warning
inline constexpr int TOOL_WARNINGS = 1;  // check: every trigger answers, with warnings
inline constexpr int TOOL_REFUSED = 2;   // check: a file is skipped, a command word is refused
                                         // or the folder cannot be read;
                                         // show: not readable as a trigger; write: refused or not written
inline constexpr int TOOL_USAGE = 3;     // the command line is wrong

// The short usage after a wrong command line, and the whole of --help.
extern const char* const TOOL_USAGE_TEXT;
extern const char* const TOOL_HELP_TEXT;

// The whole command line (argv[0] the program), as wmain gets it: the exit
// code.
int RunTrigtool(int argc, wchar_t** argv);

// Each takes the arguments after its verb.
int RunCheck(int count, wchar_t** arguments);
int RunShow(int count, wchar_t** arguments);
int RunWrite(int count, wchar_t** arguments);

// Whether folder (with its final backslash; empty for the current one)
// holds Plugins\, as the hub's folder does: trigger files lying in it are
// the hub's, which the plug-in does not read.
bool IsTheHubsFolder(const std::wstring& folder);
