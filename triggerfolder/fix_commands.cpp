#include "fix_commands.h"

#include "command_line_text.h"
#include "sentence_parts.h"
#include "trigger_verdict.h"

#include <cctype>

namespace {

// Windows compares names regardless of case.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t at = 0; at < a.size(); ++at)
        if (std::tolower(static_cast<unsigned char>(a[at])) != std::tolower(static_cast<unsigned char>(b[at])))
            return false;
    return true;
}

// A name Windows takes for a device whatever its ending ("con.trig").
bool NamesADevice(std::string_view stem)
{
    for (std::string_view device : {"con", "prn", "aux", "nul"})
        if (SameName(stem, device))
            return true;
    return stem.size() == 4 && (SameName(stem.substr(0, 3), "com") || SameName(stem.substr(0, 3), "lpt")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

std::string Stem(std::string_view file)
{
    return std::string(file.substr(0, file.rfind('.')));
}

std::string Argument(std::string_view value)
{
    std::string argument;
    return CommandArgument(value, argument) ? argument : std::string();
}

// The entry's path as a command's argument: by the short name it is opened
// by, which a Command Prompt takes as it stands where its own name cannot
// be written or makes too long a path.
std::string EntryPath(const CheckedEntry& entry, const FixPlace& place)
{
    return PathArgument(place.folder, entry.shortName.empty() ? entry.file : entry.shortName);
}

// A file name of letters, digits, "-" and "_" only, which any code page and
// any volume write: a trigger's word when it is such, else "trigger".
std::string PlainFileStem(std::string_view word)
{
    std::string stem;
    for (char c : word)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            stem += c;
    return stem.empty() || stem.size() > 64 ? "trigger" : stem;
}

// The rename away from a name the entry is opened by its short name for.
std::string OwnNameCommand(const CheckedEntry& entry, const FixPlace& place, const std::string& path)
{
    std::string name = FreeName(PlainFileStem(OneWord(entry.word)) + ".trig", place.taken, place.context);
    // By its new name the path must be short enough to open.
    if (entry.fullPathLength > 0 && entry.fullPathLength >= entry.file.size() &&
        entry.fullPathLength - entry.file.size() + name.size() > LONGEST_OPENABLE_PATH)
        return "";
    return Joined({"ren ", path, " ", name});
}

// "trigtool write P --from P OPTION VALUE": the trigger rewritten from
// itself with one field or option changed.
std::string RewriteCommand(const std::string& path, std::string_view option, std::string_view value)
{
    std::string command = Joined({"trigtool write ", path, " --from ", path});
    if (option.empty())
        return command;
    command += Joined({" ", option});
    if (value.empty())
        return command;
    std::string argument = Argument(value);
    if (argument.empty())
        return "";
    return Joined({command, " ", argument});
}

// What a text saved under a trigger's name becomes a trigger by: the file
// renamed to a text's name no file has, then a trigger written from it
// under the old name, with a word no other trigger has and its first line
// as the description.
std::string PlainTextCommand(const CheckedEntry& entry, const std::vector<CheckedEntry>& entries, const FixPlace& place,
                             const std::string& path)
{
    std::string textName = FreeName(Stem(entry.file) + ".txt", place.taken, place.context);
    std::string newName = Argument(textName);
    std::string textPath = PathArgument(place.folder, textName);
    std::string word = Argument(FreeWord(entries, OneWord(Stem(entry.file)), &entry));
    // A first line in UTF-8 would be typed back as other characters.
    std::string description = entry.plainTextUtf8 || entry.firstLine.empty() ? "" : Argument(entry.firstLine);
    if (description.empty())
        description = word;
    if (newName.empty() || textPath.empty() || word.empty())
        return "";
    return CommandsInTurn({Joined({"ren ", path, " ", newName}),
                           Joined({"trigtool write ", path, " --name ", word, " --description ", description,
                                   " --text-file ", textPath, entry.plainTextUtf8 ? " --text-encoding utf-8" : ""})});
}

// A folder named as a trigger renamed to a folder's name, the triggers it
// holds moved up first, unless one of them has a name the folder has.
std::string FolderNamedAsTriggerCommand(const CheckedEntry& entry, const FixPlace& place, const std::string& path)
{
    for (const std::string& trigger : entry.triggersInside)
        if (place.taken(trigger, place.context))
            return "";
    std::string newName = Argument(FreeName(Stem(entry.file), place.taken, place.context));
    std::string triggers = PathArgument(place.folder, Joined({entry.file, "\\*.trig"}));
    // move's last argument: without its final backslash where it needs
    // quotes, as a backslash before the closing quote would escape it.
    std::string_view folder = place.folder.empty() ? std::string_view(".") : place.folder;
    std::string into = Argument(folder);
    if (into.empty() && folder.size() > 1 && folder.back() == '\\')
        into = Argument(folder.substr(0, folder.size() - 1));
    if (newName.empty() || triggers.empty() || into.empty())
        return "";
    return CommandsInTurn({entry.triggersInside.empty() ? "" : Joined({"move ", triggers, " ", into}),
                           Joined({"ren ", path, " ", newName})});
}

// The command for one warning of a trigger that loads; empty for none.
std::string WarningCommand(const CheckedEntry& entry, const TriggerWarningNote& note,
                           const std::vector<CheckedEntry>& entries, const FixPlace& place, const std::string& path)
{
    switch (note.kind) {
    case TriggerWarning::EmptyWord:
        return NewWordCommand(entry, FreeWord(entries, OneWord(Stem(entry.file)), &entry), place);
    case TriggerWarning::BlankInWord:
    case TriggerWarning::BangInWord:
    case TriggerWarning::ReservedInWord:
    case TriggerWarning::Utf8InWord:
    case TriggerWarning::DuplicateWord:
        if (note.value.empty())
            return "";
        return NewWordCommand(entry, FreeWord(entries, OneWord(note.value), &entry), place);
    case TriggerWarning::FieldWithoutEnd:
        return RewriteCommand(path, "", "");
    case TriggerWarning::EmptyDescription:
    case TriggerWarning::BrokenDescription:
    case TriggerWarning::Utf8InDescription:
        return note.value.empty() ? "" : RewriteCommand(path, "--description", note.value);
    case TriggerWarning::Utf8InTitle:
        return note.value.empty() ? "" : RewriteCommand(path, "--title", note.value);
    case TriggerWarning::EmptyText:
        return note.value.empty() ? "" : RewriteCommand(path, "--text", note.value);
    case TriggerWarning::PipeInText:
        return RewriteCommand(path, "--escape-pipes", "");
    case TriggerWarning::Utf8InText:
        return note.value.empty() ? "" : RewriteCommand(path, "--text-encoding", note.value);
    case TriggerWarning::OpenedByShortName:
        return entry.shortName.empty() ? "" : OwnNameCommand(entry, place, path);
    case TriggerWarning::EightBitInWord:
    case TriggerWarning::EightBitInText:
    case TriggerWarning::PlainText:
        break;
    }
    return "";
}

}  // namespace

std::string PathArgument(std::string_view folder, std::string_view name)
{
    return Argument(Joined({folder, name}));
}

std::string FreeWord(const std::vector<CheckedEntry>& entries, std::string_view wanted, const CheckedEntry* skip)
{
    auto taken = [&entries, skip](std::string_view word) {
        for (const CheckedEntry& entry : entries)
            if (&entry != skip && entry.verdict == TriggerVerdict::Loads && entry.word == word)
                return true;
        return false;
    };
    if (!taken(wanted))
        return std::string(wanted);
    for (unsigned long long number = 2;; ++number) {
        std::string word = Joined({wanted, "-", Number(number)});
        if (!taken(word))
            return word;
    }
}

std::string NewWordCommand(const CheckedEntry& entry, std::string_view word, const FixPlace& place)
{
    std::string path = EntryPath(entry, place);
    std::string argument = Argument(word);
    if (path.empty() || argument.empty())
        return "";
    std::string file = Joined({word, ".trig"});
    if (SameName(file, entry.file) || NamesADevice(word) || file.find_first_of("\\/*?<>") != std::string::npos)
        return Joined({"trigtool write ", path, " --from ", path, " --name ", argument});
    file = FreeName(file, place.taken, place.context);
    std::string target = PathArgument(place.folder, file);
    if (target.empty())
        return "";
    return CommandsInTurn(
        {Joined({"trigtool write ", target, " --from ", path, " --name ", argument}), Joined({"del ", path})});
}

void AddFixCommands(std::vector<CheckedEntry>& entries, const FixPlace& place)
{
    for (CheckedEntry& entry : entries) {
        std::string path = EntryPath(entry, place);
        if (path.empty())
            continue;
        if (entry.plainText) {
            std::string command = PlainTextCommand(entry, entries, place, path);
            if (command.empty())
                continue;
            std::string told = Joined({PLAIN_TEXT_WHAT, RunText(command)});
            if (entry.verdict == TriggerVerdict::Loads)
                entry.warnings = {{TriggerWarning::PlainText, told, std::string(PLAIN_TEXT_WHAT), ""}};
            else
                entry.reason = Joined({ShorterThanHeadText(entry.size), ": ", told});
            continue;
        }
        if (entry.verdict == TriggerVerdict::Empty)
            entry.reason = Joined({"it is empty", RunText(Joined({"del ", path}))});
        if (entry.verdict == TriggerVerdict::ShorterThanHead)
            entry.reason =
                Joined({ShorterThanHeadText(entry.size), ": it is no trigger", RunText(Joined({"del ", path}))});
        if (entry.verdict == TriggerVerdict::IsFolder && entry.insideKnown) {
            std::string command = FolderNamedAsTriggerCommand(entry, place, path);
            if (!command.empty())
                entry.reason = Joined({"it is a folder, not a file", RunText(command)});
        }
        if (entry.verdict != TriggerVerdict::Loads)
            continue;
        for (TriggerWarningNote& note : entry.warnings) {
            if (note.what.empty())
                continue;
            std::string command = WarningCommand(entry, note, entries, place, path);
            if (!command.empty())
                note.text = Joined({note.what, RunText(command)});
        }
    }
}
