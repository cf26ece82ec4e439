// The commands a finding ends with ("run: COMMAND"), written as a Command
// Prompt takes them when pasted: each value one argument, quoted when it
// holds a blank or a character cmd reads as its own (& | < > ^ ( ) , ; =),
// and never one cmd would expand or split whatever the quotes (%, ", a
// line break). Needs no Windows.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// value as one argument of a command line, into argument; false when no
// quoting keeps cmd off it (it holds %, ", a control character, or ends in
// a backslash inside quotes), so a fix must not retype it.
bool CommandArgument(std::string_view value, std::string& argument);

// Commands run one after the other, each only when the one before it
// succeeded.
std::string CommandsInTurn(std::initializer_list<std::string_view> commands);

// ": run: COMMAND", the end of a finding's text.
std::string RunText(std::string_view command);
