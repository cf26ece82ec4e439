#include "fix_commands.h"

#include "command_line_text.h"
#include "same_file_name.h"
#include "sentence_parts.h"
#include "trigger_verdict.h"

namespace {

// What the commands given so far propose: the words and file names they
// make, kept so that the next finding's command proposes others. An
// operator runs each printed command in turn; two that proposed the same
// word would leave a new duplicate behind.
struct Proposals {
    const FixPlace* place;
    std::vector<std::string> words;
    std::vector<std::string> names;
};

// A name Windows takes for a device whatever its ending ("con.trig").
bool NamesADevice(std::string_view stem)
{
    for (std::string_view device : {"con", "prn", "aux", "nul"})
        if (SameFileName(stem, device))
            return true;
    return stem.size() == 4 && (SameFileName(stem.substr(0, 3), "com") || SameFileName(stem.substr(0, 3), "lpt")) &&
           stem[3] >= '1' && stem[3] <= '9';
}

bool TakenOrProposed(std::string_view name, const void* context)
{
    const Proposals* proposals = static_cast<const Proposals*>(context);
    if (proposals->place->taken(name, proposals->place->context))
        return true;
    for (const std::string& proposed : proposals->names)
        if (SameFileName(proposed, name))
            return true;
    return false;
}

// A file name neither in the folder nor proposed by an earlier command,
// made of wanted, and kept as proposed.
std::string ProposedName(std::string_view wanted, Proposals& proposals)
{
    std::string name = FreeName(wanted, TakenOrProposed, &proposals);
    proposals.names.push_back(name);
    return name;
}

// A command word neither of a trigger of entries but skip nor proposed by
// an earlier command, made of wanted, and kept as proposed; with ownFile,
// one whose "WORD.trig" no file has nor an earlier command gives, so that
// the trigger moves to the file named as its word.
std::string ProposedWord(const std::vector<CheckedEntry>& entries, std::string_view wanted, const CheckedEntry* skip,
                         Proposals& proposals, bool ownFile = false)
{
    std::vector<std::string> passed = proposals.words;
    for (;;) {
        std::string word = FreeWord(entries, wanted, skip, passed);
        std::string file = Joined({word, ".trig"});
        if (!ownFile || (skip != nullptr && SameFileName(file, skip->file)) || !TakenOrProposed(file, &proposals)) {
            proposals.words.push_back(word);
            return word;
        }
        passed.push_back(word);
    }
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
std::string OwnNameCommand(const CheckedEntry& entry, Proposals& proposals, const std::string& path)
{
    std::string name = ProposedName(PlainFileStem(OneWord(entry.word)) + ".trig", proposals);
    // By its new name the path must be short enough to open.
    if (entry.fullPathLength > 0 && entry.fullPathLength >= entry.file.size() &&
        entry.fullPathLength - entry.file.size() + name.size() > LONGEST_OPENABLE_PATH)
        return "";
    return Joined({"ren ", path, " ", name});
}

// "trigtool write P --from P OPTION VALUE": the trigger rewritten from
// itself with one field or option changed, and the fields write needs that
// it lacks (extra) given.
std::string RewriteCommand(const std::string& path, std::string_view option, std::string_view value,
                           std::string_view extra)
{
    std::string command = Joined({"trigtool write ", path, " --from ", path});
    if (!option.empty())
        command += Joined({" ", option});
    if (!value.empty()) {
        std::string argument = Argument(value);
        if (argument.empty())
            return "";
        command += Joined({" ", argument});
    }
    return Joined({command, extra});
}

// What a text saved under a trigger's name becomes a trigger by: the file
// renamed to a text's name no file has, then a trigger written from it
// under the old name, with a word no other trigger has and its first line
// as the description.
std::string PlainTextCommand(const CheckedEntry& entry, const std::vector<CheckedEntry>& entries, Proposals& proposals,
                             const std::string& path)
{
    std::string textName = ProposedName(Stem(entry.file) + ".txt", proposals);
    std::string newName = Argument(textName);
    std::string textPath = PathArgument(proposals.place->folder, textName);
    std::string word = Argument(ProposedWord(entries, OneWord(Stem(entry.file)), &entry, proposals));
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
std::string FolderNamedAsTriggerCommand(const CheckedEntry& entry, Proposals& proposals, const std::string& path)
{
    const FixPlace& place = *proposals.place;
    for (const std::string& trigger : entry.triggersInside)
        if (TakenOrProposed(trigger, &proposals))
            return "";
    // The triggers moved up take their names there.
    for (const std::string& trigger : entry.triggersInside)
        proposals.names.push_back(trigger);
    std::string newName = Argument(ProposedName(Stem(entry.file), proposals));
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

// The command that gives the entry the command word word, under a file
// name no file has and no earlier command proposed.
std::string NewWordCommand(const CheckedEntry& entry, std::string_view word, Proposals& proposals,
                           std::string_view extra = "")
{
    const FixPlace& place = *proposals.place;
    std::string path = EntryPath(entry, place);
    std::string argument = Argument(word);
    if (path.empty() || argument.empty())
        return "";
    std::string file = Joined({word, ".trig"});
    if (SameFileName(file, entry.file) || NamesADevice(word) || file.find_first_of("\\/*?<>") != std::string::npos)
        return Joined({"trigtool write ", path, " --from ", path, " --name ", argument, extra});
    file = ProposedName(file, proposals);
    std::string target = PathArgument(place.folder, file);
    if (target.empty())
        return "";
    return CommandsInTurn(
        {Joined({"trigtool write ", target, " --from ", path, " --name ", argument, extra}), Joined({"del ", path})});
}

// The command for one warning of a trigger that loads; empty for none.
// extra gives the fields write needs that the trigger lacks, but for the
// one this warning is about.
std::string WarningCommand(const CheckedEntry& entry, const TriggerWarningNote& note,
                           const std::vector<CheckedEntry>& entries, Proposals& proposals, const std::string& path,
                           std::string_view extra)
{
    switch (note.kind) {
    case TriggerWarning::EmptyWord:
        return NewWordCommand(entry, ProposedWord(entries, OneWord(Stem(entry.file)), &entry, proposals, true),
                              proposals, extra);
    case TriggerWarning::BlankInWord:
    case TriggerWarning::BangInWord:
    case TriggerWarning::ReservedInWord:
    case TriggerWarning::Utf8InWord:
    case TriggerWarning::DuplicateWord:
        if (note.value.empty())
            return "";
        return NewWordCommand(entry, ProposedWord(entries, OneWord(note.value), &entry, proposals, true), proposals,
                              extra);
    case TriggerWarning::FieldWithoutEnd:
        return RewriteCommand(path, "", "", extra);
    case TriggerWarning::EmptyDescription:
    case TriggerWarning::BrokenDescription:
    case TriggerWarning::Utf8InDescription:
        return note.value.empty() ? "" : RewriteCommand(path, "--description", note.value, extra);
    case TriggerWarning::Utf8InTitle:
        return note.value.empty() ? "" : RewriteCommand(path, "--title", note.value, extra);
    case TriggerWarning::EmptyText:
        return note.value.empty() ? "" : RewriteCommand(path, "--text", note.value, extra);
    case TriggerWarning::PipeInText:
        return RewriteCommand(path, "--escape-pipes", "", extra);
    case TriggerWarning::Utf8InText:
        return note.value.empty() ? "" : RewriteCommand(path, "--text-encoding", note.value, extra);
    case TriggerWarning::OpenedByShortName:
        return entry.shortName.empty() ? "" : OwnNameCommand(entry, proposals, path);
    case TriggerWarning::EightBitInWord:
    case TriggerWarning::EightBitInText:
    case TriggerWarning::PlainText:
        break;
    }
    return "";
}

// Whether command rewrites the trigger at path where it is, leaving its
// path to the commands after it.
bool RewritesInPlace(std::string_view command, const std::string& path)
{
    return command.starts_with(Joined({"trigtool write ", path, " --from ", path})) &&
           command.find("&&") == std::string_view::npos;
}

// Puts the command into each finding of entry that one mends.
void AddEntryFixCommands(CheckedEntry& entry, const std::vector<CheckedEntry>& entries, Proposals& proposals)
{
    const FixPlace& place = *proposals.place;
    std::string path = EntryPath(entry, place);
    if (path.empty())
        return;
    if (entry.plainText) {
        std::string command = PlainTextCommand(entry, entries, proposals, path);
        if (command.empty())
            return;
        std::string told = Joined({PLAIN_TEXT_WHAT, RunText(command)});
        if (entry.verdict == TriggerVerdict::Loads)
            entry.warnings = {{TriggerWarning::PlainText, told, std::string(PLAIN_TEXT_WHAT), ""}};
        else
            entry.reason = Joined({ShorterThanHeadText(entry.size), ": ", told});
        return;
    }
    if (entry.verdict == TriggerVerdict::Empty)
        entry.reason = Joined({"it is empty", RunText(Joined({"del ", path}))});
    if (entry.verdict == TriggerVerdict::ShorterThanHead)
        entry.reason = Joined({ShorterThanHeadText(entry.size), ": it is no trigger", RunText(Joined({"del ", path}))});
    if (entry.verdict == TriggerVerdict::IsFolder && entry.insideKnown) {
        std::string command = FolderNamedAsTriggerCommand(entry, proposals, path);
        if (!command.empty())
            entry.reason = Joined({"it is a folder, not a file", RunText(command)});
    }
    if (entry.verdict != TriggerVerdict::Loads)
        return;
    // Write refuses an empty word, description or text: each command that
    // writes the trigger gives those its own warnings give.
    std::string name;
    std::string description;
    std::string text;
    for (const TriggerWarningNote& note : entry.warnings) {
        if (note.kind == TriggerWarning::EmptyDescription && !note.value.empty())
            description = Argument(note.value);
        if (note.kind == TriggerWarning::EmptyText && !note.value.empty())
            text = Argument(note.value);
    }
    std::vector<TriggerWarningNote> inPlace;
    std::vector<TriggerWarningNote> moving;
    bool newWord = false;
    for (TriggerWarningNote& note : entry.warnings) {
        // A word used twice that another warning gives a new word already:
        // a second new word would be written from a file the first deleted.
        if (note.kind == TriggerWarning::DuplicateWord && newWord && !note.what.empty()) {
            note.text = Joined({note.what, ": the new word above mends this too"});
            moving.push_back(std::move(note));
            continue;
        }
        std::string extra =
            Joined({name.empty() ? "" : " --name ", name,
                    description.empty() || note.kind == TriggerWarning::EmptyDescription ? "" : " --description ",
                    note.kind == TriggerWarning::EmptyDescription ? "" : description,
                    text.empty() || note.kind == TriggerWarning::EmptyText ? "" : " --text ",
                    note.kind == TriggerWarning::EmptyText ? "" : text});
        std::string command = note.what.empty() ? "" : WarningCommand(entry, note, entries, proposals, path, extra);
        if (note.kind == TriggerWarning::EmptyWord && !command.empty())
            name = Argument(proposals.words.back());
        newWord = newWord || (!command.empty() && command.find(" --name ") != std::string::npos);
        if (!command.empty())
            note.text = Joined({note.what, RunText(command)});
        (command.empty() || RewritesInPlace(command, path) ? inPlace : moving).push_back(std::move(note));
    }
    // The commands that move the trigger come last: run in the order shown,
    // the ones that rewrite it where it is still find it there.
    for (TriggerWarningNote& note : moving)
        inPlace.push_back(std::move(note));
    entry.warnings = std::move(inPlace);
}

}  // namespace

std::string PathArgument(std::string_view folder, std::string_view name)
{
    return Argument(Joined({folder, name}));
}

std::string FreeWord(const std::vector<CheckedEntry>& entries, std::string_view wanted, const CheckedEntry* skip,
                     const std::vector<std::string>& proposed)
{
    auto taken = [&entries, skip, &proposed](std::string_view word) {
        for (const CheckedEntry& entry : entries)
            if (&entry != skip && entry.verdict == TriggerVerdict::Loads && entry.word == word)
                return true;
        for (const std::string& other : proposed)
            if (other == word)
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
    Proposals proposals{&place, {}, {}};
    return NewWordCommand(entry, word, proposals);
}

void AddFixCommands(std::vector<CheckedEntry>& entries, const FixPlace& place)
{
    Proposals proposals{&place, {}, {}};
    for (CheckedEntry& entry : entries)
        AddEntryFixCommands(entry, entries, proposals);
}
