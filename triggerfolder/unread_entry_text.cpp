#include "unread_entry_text.h"

#include "entry_texts.h"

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

std::string MisnamedTriggerText(std::string_view name)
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
    return Joined({text, ": rename it ", meant});
}

std::string SubFolderText(std::string_view folder)
{
    return Joined({"not read: it is a sub-folder, and the plug-in reads no sub-folder: move its triggers into ", folder,
                   " itself"});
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
