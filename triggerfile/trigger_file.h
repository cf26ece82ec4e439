// The trigger file, the folder's public face: a fixed 768-byte head of three
// text fields, then the reply text up to the end of the file (no magic,
// version or length field); a field's text (trigger_field.cpp), and
// ReadTriggerFile and WriteTriggerFile (trigger_file_reader.cpp,
// trigger_file_writer.cpp), which both deliverables link.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t TRIGGER_FIELD_SIZE = 256;
// A field's text ends at its first NUL, and at most here: a 256th byte that
// is not NUL (never written by the editor) is not part of the text.
inline constexpr std::size_t TRIGGER_FIELD_MAX_TEXT = TRIGGER_FIELD_SIZE - 1;

struct TriggerHeader {
    char name[TRIGGER_FIELD_SIZE];              // command word, without the "!"
    char description[TRIGGER_FIELD_SIZE];       // one line for the help list
    char userCommandTitle[TRIGGER_FIELD_SIZE];  // menu title; empty = no menu entry
};
static_assert(sizeof(TriggerHeader) == 768, "the head of a trigger file is 768 bytes");

inline constexpr std::size_t TRIGGER_HEADER_SIZE = sizeof(TriggerHeader);

struct TriggerFile {
    TriggerHeader header;  // the 768 bytes exactly as in the file
    std::string body;      // reply text, holds no NUL
};

enum class WriteTriggerResult {
    Success,
    CouldNotCreate,  // the file could not be created or put in place
    WriteFailed,     // creating worked, writing its bytes did not
};

// The text of one header field, never reaching past the field.
std::string_view TriggerFieldText(const char (&field)[TRIGGER_FIELD_SIZE]);

// Zero-fills the field and copies at most TRIGGER_FIELD_MAX_TEXT bytes of text
// (up to its first NUL) into it, so the field always ends in a NUL.
void SetTriggerFieldText(char (&field)[TRIGGER_FIELD_SIZE], std::string_view text);

// Writes header and body (up to the body's first NUL) to path. An existing
// file of that name is replaced only once every new byte is flushed to the
// disk, and keeps its hidden and system attributes; on any failure it is
// left exactly as it was.
WriteTriggerResult WriteTriggerFile(const char* path, const TriggerHeader& header, std::string_view body);

// Reads the file at path into out. False for a file that cannot be opened,
// is empty, is shorter than its head or whose body text cannot be held in
// memory; out is then unspecified. The memory held for the body follows its
// text, not the file's size.
bool ReadTriggerFile(const char* path, TriggerFile& out);
