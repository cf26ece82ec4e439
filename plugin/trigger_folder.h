// Where the triggers are, relative to the host's current directory.
#pragma once

#define TRIGGER_FOLDER_TEXT ".\\Plugins\\Lumbrels\\"

// The existence test and the creation take the UTF-16 form...
inline constexpr wchar_t TRIGGER_FOLDER_WIDE[] = L"" TRIGGER_FOLDER_TEXT;
// ...the listing and the file opening the 8-bit one.
inline constexpr char TRIGGER_FOLDER[] = TRIGGER_FOLDER_TEXT;
inline constexpr char TRIGGER_PATTERN[] = TRIGGER_FOLDER_TEXT "*.trig";
