#include "whole_characters.h"

std::size_t WholeCharacters(std::string_view text, std::size_t most, const CodePageBytes& codePage)
{
    if (codePage.utf8) {
        if (text.size() <= most)
            return text.size();
        std::size_t end = most;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;  // text[end] continues the character before it
        return end > 0 ? end : most;
    }
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t width =
            codePage.isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
        if (at + width > most)
            break;
        at += width;
    }
    return at;
}
