/*
 * Words the reasons why files and folders near the trigger folder are not read, each ending where
 * possible in a command that puts it right. The public functions find a free name or a target
 * folder, pass the paths through Argument, and give the command only when all its parts can be
 * typed; otherwise they say the same in words. Whether a name is in use is asked of the caller
 * through taken and its context, so nothing here looks at the disk. Folders are joined straight to
 * names, so they must come with their final backslash.
 */
#include "unread_entries.h"

#include "command_line_text.h"
#include "sentence_parts.h"

#include <algorithm>
#include <cctype>

namespace {

// Where ".trig" last stands in name, in any case; npos when it does not.
std::size_t LastTrigAt(std::string_view name)
{
    // Only the copy is lowered, byte for byte, so the position found is also right in name. The
    // last match counts: in "a.trig.trig" it is the one at 6.
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower.rfind(".trig");
}

std::string Argument(std::string_view value)
{
    std::string argument;
    // An empty result means the value cannot be given as an argument; callers test for that and
    // fall back on words.
    return CommandArgument(value, argument) ? argument : std::string();
}

// "ren PATH NAME" for name in folder (as typed); empty when either cannot
// be typed safely.
std::string RenameCommand(std::string_view folder, std::string_view name, std::string_view newName)
{
    // ren takes a path for the file but a bare name for the new one, so the folder goes into the
    // first argument only.
    std::string path = Argument(Joined({folder, name}));
    std::string argument = Argument(newName);
    if (path.empty() || argument.empty())
        return "";
    return Joined({"ren ", path, " ", argument});
}

// A folder as the last argument of move: without its final backslash when
// it must be quoted (a backslash before the closing quote would escape it).
std::string FolderArgument(std::string_view folder)
{
    std::string argument = Argument(folder);
    // The backslash comes off only when the folder was refused as it stands. That of a drive's
    // root stays: "D:" without it means the current folder on that drive. The size test comes
    // first because the character before the last is read.
    if (argument.empty() && folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':')
        argument = Argument(folder.substr(0, folder.size() - 1));
    return argument;
}

// The words, or what and the command when there is one.
std::string Told(std::string_view what, std::string_view words, std::string_view command)
{
    return command.empty() ? Joined({what, ": ", words}) : Joined({what, RunText(command)});
}

}  // namespace

bool IsMisnamedTrigger(std::string_view name)
{
    std::size_t trig = LastTrigAt(name);
    // 5 is the length of ".trig". In "a.trig" it stands at 1 and ends at 6, the whole length, so
    // the name is right; "a.trig.txt" goes on after it. A name without ".trig" gives false, too.
    return trig != std::string_view::npos && trig + 5 != name.size();
}

std::string FreeName(std::string_view wanted, NameTaken taken, const void* context)
{
    if (!taken(wanted, context))
        return std::string(wanted);
    // The number goes before the ending: when "rules.trig" is taken, "rules-2.trig" is tried, then
    // "rules-3.trig". A name without a dot is all stem. The loop ends only when taken says no, so
    // it must do so for some number.
    std::size_t dot = wanted.rfind('.');
    std::string_view stem = wanted.substr(0, dot == std::string_view::npos ? wanted.size() : dot);
    std::string_view ending = wanted.substr(stem.size());
    for (unsigned long long number = 2;; ++number) {
        std::string name = Joined({stem, "-", Number(number), ending});
        if (!taken(name, context))
            return name;
    }
}

std::string MisnamedTriggerNewName(std::string_view name, NameTaken taken, const void* context)
{
    std::size_t trig = LastTrigAt(name);
    if (trig == std::string_view::npos)
        return "";
    // All after the last ".trig" is cut off, so both "rules.trig.txt" and "rules.trigger" become
    // "rules.trig" if that is free.
    return FreeName(name.substr(0, trig + 5), taken, context);
}

std::string MisnamedTriggerText(std::string_view name, NameTaken taken, const void* context,
                                std::optional<std::string_view> folder)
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
    std::string newName = MisnamedTriggerNewName(name, taken, context);
    std::string command = folder ? RenameCommand(*folder, name, newName) : "";
    // When the wanted name is taken, newName carries a number; this tells the reader why.
    if (taken(meant, context))
        text += Joined({": ", meant, " is another file here"});
    return Told(text, Joined({"rename it ", newName}), command);
}

std::string SubFolderText(std::string_view folder)
{
    return Joined({"not read: it is a sub-folder, and the plug-in reads no sub-folder: move its triggers into ", folder,
                   " itself"});
}

std::string SubFolderText(std::string_view folder, std::string_view subFolder, std::string_view clash)
{
    std::string triggers = Argument(Joined({folder, subFolder, "\\*.trig"}));
    std::string into = FolderArgument(folder);
    // A clash rules the command out even when its arguments can be typed, and is named in the
    // words instead.
    if (!clash.empty() || triggers.empty() || into.empty())
        return Joined(
            {SubFolderText(folder), clash.empty() ? "" : Joined({" (", folder, clash, " is there already)"})});
    return Joined({"not read: it is a sub-folder holding triggers, and the plug-in reads no sub-folder",
                   RunText(Joined({"move ", triggers, " ", into}))});
}

bool BelowTriggerFolder(std::string_view folder, std::string_view triggerFolder, std::string& above)
{
    std::string lower(folder), wanted(triggerFolder);
    // Case and slashes are made alike in copies of the same length, so positions found there fit
    // the original folder.
    for (std::string* text : {&lower, &wanted})
        std::transform(text->begin(), text->end(), text->begin(), [](char c) {
            return c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        });
    // The search runs from the right, so the innermost match wins. At 0 it stops, as 0 - 1 would
    // wrap and start again from the end; an empty triggerFolder matches nothing.
    for (std::size_t at = lower.rfind(wanted); at != std::string::npos && !wanted.empty();
         at = at == 0 ? std::string::npos : lower.rfind(wanted, at - 1)) {
        std::size_t end = at + wanted.size();
        // A match must begin a name: with "Plugins\" wanted, "OldPlugins\" does not count.
        // Something must also follow it, as the trigger folder is not below itself.
        bool startsAName = at == 0 || lower[at - 1] == '\\' || lower[at - 1] == ':';
        if (startsAName && end < lower.size()) {
            above = std::string(folder.substr(0, end));
            return true;
        }
    }
    return false;
}

std::string NotTriggerNameText(std::string_view name, NameTaken taken, const void* context,
                               std::optional<std::string_view> folder)
{
    std::size_t dot = name.rfind('.');
    // "notes.txt" becomes "notes.trig", and a name without a dot just gets the ending added.
    std::string meant =
        FreeName(Joined({name.substr(0, dot == std::string_view::npos ? name.size() : dot), ".trig"}), taken, context);
    return Told("not read: the plug-in reads only names that end in \".trig\"", Joined({"rename it ", meant}),
                folder ? RenameCommand(*folder, name, meant) : "");
}

std::string InSubFolderText(std::string_view folder, std::optional<std::string_view> path)
{
    std::string what = Joined(
        {"not read: it is in a sub-folder of the trigger folder ", folder, ", and the plug-in reads no sub-folder"});
    // Without a path, or with one that cannot be typed, the advice stays in words.
    std::string from = path ? Argument(*path) : "";
    std::string into = FolderArgument(folder);
    return Told(what, Joined({"write it into ", folder, " itself"}),
                from.empty() || into.empty() ? "" : Joined({"move ", from, " ", into}));
}

std::string TriggerFolderBelowText(std::string_view triggerFolder, std::string_view path)
{
    std::string what = Joined({"not read: it is a sub-folder, and the plug-in's trigger folder is ", triggerFolder,
                               " in the hub's folder: check that folder itself"});
    std::string folder = Argument(path);
    return folder.empty() ? Joined({what, ": trigtool check ", path})
                          : Joined({what, RunText(Joined({"trigtool check ", folder}))});
}

std::string TriggerElsewhereText(UnreadPlace place)
{
    return place == UnreadPlace::HubFolder
               ? "not read: it is in the hub's folder, not in Plugins\\Lumbrels\\; move it there"
               : "not read: it is beside trigtool.exe, not in Plugins\\Lumbrels\\; move it there";
}

std::string TriggerElsewhereText(UnreadPlace place, std::string_view path, std::string_view name,
                                 std::string_view triggerFolder, bool listed, NameTaken taken, const void* context)
{
    std::string words = TriggerElsewhereText(place);
    // The cut takes off "; move it there", which the command replaces. It relies on both wordings
    // having their only semicolon there.
    std::string what = words.substr(0, words.rfind(';'));
    std::string from = Argument(path);
    std::string into = FolderArgument(triggerFolder);
    // taken is asked only when the trigger folder could be listed. A file of the same name there
    // rules out the move, which might overwrite it.
    if (from.empty() || into.empty() || (listed && taken(name, context)))
        return listed && taken(name, context)
                   ? Joined({what, ", and Plugins\\Lumbrels\\ holds a file of its name: keep the one wanted there"})
                   : words;
    // The plug-in makes its folder at its start; before it has, move needs it.
    return Joined(
        {what, RunText(CommandsInTurn({listed ? "" : Joined({"md ", into}), Joined({"move ", from, " ", into})}))});
}
