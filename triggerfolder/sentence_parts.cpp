#include "sentence_parts.h"

#include "shown_text.h"

std::string Number(unsigned long long value)
{
    return std::to_string(value);
}

std::string Joined(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

std::string ShortNameText(const EntryNaming& naming)
{
    return Joined({"its short name ", naming.shortName});
}

std::string CommandText(std::string_view word)
{
    return Joined({"!", ShownText(word)});
}
