// What trigtool prints: to standard output as it is, to standard error as
// its failures, wrapped to a console window's width and whole into a file
// or a pipe.
#pragma once

#include <string_view>

// To standard output as it is.
void Print(std::string_view text);
// Everything printed reached standard output.
bool OutputComplete();
// To standard error, as "trigtool: " + text and a line break.
void Fail(std::string_view text);
// Fail, then the usage text; gives TOOL_USAGE.
int FailUsage(std::string_view text);
