#include "command_word_rule.h"

#include <algorithm>

namespace {

// A chat line's first word ends at a blank, and a control character is
// neither typed into a client's chat box nor shown in a help list.
bool IsBlankOrControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
}

}  // namespace

CommandWordRefusal CommandWordRefusalOf(std::string_view word, bool taken)
{
    if (word.empty())
        return CommandWordRefusal::Empty;
    if (std::any_of(word.begin(), word.end(), IsBlankOrControl))
        return CommandWordRefusal::Blank;
    if (taken)
        return CommandWordRefusal::Taken;
    return CommandWordRefusal::None;
}
