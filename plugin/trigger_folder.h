// Where the triggers are, relative to the host's current directory.
#pragma once

#define TRIGGER_FOLDER_TEXT ".\\Plugins\\Lumbrels\\"

// The existence test, the creation and the listing take the UTF-16 form...
inline constexpr wchar_t TRIGGER_FOLDER_WIDE[] = L"" TRIGGER_FOLDER_TEXT;
inline constexpr wchar_t TRIGGER_PATTERN_WIDE[] = L"" TRIGGER_FOLDER_TEXT "*.trig";
// ...the file opening the 8-bit one.
inline constexpr char TRIGGER_FOLDER[] = TRIGGER_FOLDER_TEXT;
