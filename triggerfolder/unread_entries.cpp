#include "unread_entries.h"

#include "sentence_parts.h"

#include <algorithm>
#include <cctype>

namespace {

// Where ".trig" last stands in name, in any case; npos when it does not.
std::size_t LastTrigAt(std::string_view name)
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower.rfind(".trig");
}

}  // namespace

bool IsMisnamedTrigger(std::string_view name)
{
    std::size_t trig = LastTrigAt(name);
    return trig != std::string_view::npos && trig + 5 != name.size();
}

std::string FreeName(std::string_view wanted, NameTaken taken, const void* context)
{
    if (!taken(wanted, context))
        return std::string(wanted);
    std::size_t dot = wanted.rfind('.');
    std::string_view stem = wanted.substr(0, dot == std::string_view::npos ? wanted.size() : dot);
    std::string_view ending = wanted.substr(stem.size());
    for (unsigned long long number = 2;; ++number) {
        std::string name = Joined({stem, "-", Number(number), ending});
        if (!taken(name, context))
            return name;
    }
}

std::string MisnamedTriggerText(std::string_view name, NameTaken taken, const void* context)
{
    std::size_t trig = LastTrigAt(name);
    std::size_t lastDot = name.rfind('.');
    if (trig == std::string_view::npos || lastDot == std::string_view::npos)
        return "not read: its name does not end in \".trig\"";
    std::string_view ending = name.substr(lastDot);
    std::string_view meant = name.substr(0, trig + 5);
    std::string text = Joined({"not read: its name ends in \"", ending, "\", not \".trig\""});
    // "rules.trig.txt" is what Explorer shows as "rules.trig".
    if (lastDot == trig + 5)
        text += Joined({" (Explorer hides known endings, so it may show as ", meant, ")"});
    if (!taken(meant, context))
        return Joined({text, ": rename it ", meant});
    return Joined({text, ": ", meant, " is another file here: rename it ", FreeName(meant, taken, context)});
}

std::string SubFolderText(std::string_view folder)
{
    return Joined({"not read: it is a sub-folder, and the plug-in reads no sub-folder: move its triggers into ", folder,
                   " itself"});
}

bool BelowTriggerFolder(std::string_view folder, std::string_view triggerFolder, std::string& above)
{
    std::string lower(folder), wanted(triggerFolder);
    for (std::string* text : {&lower, &wanted})
        std::transform(text->begin(), text->end(), text->begin(), [](char c) {
            return c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        });
    for (std::size_t at = lower.rfind(wanted); at != std::string::npos && !wanted.empty();
         at = at == 0 ? std::string::npos : lower.rfind(wanted, at - 1)) {
        std::size_t end = at + wanted.size();
        bool startsAName = at == 0 || lower[at - 1] == '\\' || lower[at - 1] == ':';
        if (startsAName && end < lower.size()) {
            above = std::string(folder.substr(0, end));
            return true;
        }
    }
    return false;
}

std::string NotTriggerNameText(std::string_view name, NameTaken taken, const void* context)
{
    std::size_t dot = name.rfind('.');
    std::string meant = Joined({name.substr(0, dot == std::string_view::npos ? name.size() : dot), ".trig"});
    return Joined(
        {"not read: the plug-in reads only names that end in \".trig\": rename it ", FreeName(meant, taken, context)});
}

std::string InSubFolderText(std::string_view folder)
{
    return Joined({"not read: it is in a sub-folder of the trigger folder ", folder,
                   ", and the plug-in reads no sub-folder: write it into ", folder, " itself"});
}

std::string TriggerFolderBelowText(std::string_view triggerFolder, std::string_view path)
{
    return Joined({"not read: it is a sub-folder, and the plug-in's trigger folder is ", triggerFolder,
                   " in the hub's folder: check that folder itself: trigtool check ", path});
}

std::string TriggerElsewhereText(UnreadPlace place)
{
    return place == UnreadPlace::HubFolder
               ? "not read: it is in the hub's folder, not in Plugins\\Lumbrels\\; move it there"
               : "not read: it is beside trigtool.exe, not in Plugins\\Lumbrels\\; move it there";
}
