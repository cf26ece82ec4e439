/*
 * Converts between text and a fixed 256-byte field, keeping at most 255 bytes so a NUL always
 * fits.
 */
#include "trigger_file.h"

#include <cstring>

std::string_view TriggerFieldText(const char (&field)[TRIGGER_FIELD_SIZE])
{
    return std::string_view(field, strnlen(field, TRIGGER_FIELD_MAX_TEXT));
}

void SetTriggerFieldText(char (&field)[TRIGGER_FIELD_SIZE], std::string_view text)
{
    // The text must not point into the field, which is cleared before the copy.
    std::memset(field, 0, sizeof field);
    std::size_t length = text.find('\0');
    if (length == std::string_view::npos)
        length = text.size();
    if (length > TRIGGER_FIELD_MAX_TEXT)
        length = TRIGGER_FIELD_MAX_TEXT;
    std::memcpy(field, text.data(), length);
}
