// write's own messages, beside the editor's refusals: what happened, with
// what to do. Needs no Windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// After "Could not create file!" for a path of length characters once
// resolved, longer than the 8-bit interface opens.
std::string PathTooLongToWriteText(std::size_t length);

// For a --text-file (shown as file) that Windows opens as the device
// device ("NUL"), not as a file.
std::string DeviceTextFileText(std::string_view file, std::string_view device);

// For a text file (shown as shown) of size bytes that memory cannot hold.
std::string TooLargeText(const std::string& shown, unsigned long long size);

// For a file name given to write that Windows writes as written (without
// its trailing dots and blanks, or in the case of the file there already),
// which replaced the trigger of that name when replaced says so.
std::string WrittenAsText(std::string_view given, std::string_view written, bool replaced);
