// Whether two names of a folder's entries name the same file, as Windows
// compares them: regardless of case. Needs no Windows.
#pragma once

#include <string_view>

// The letters A to Z are the same as a to z; every other byte only itself.
bool SameFileName(std::string_view a, std::string_view b);
