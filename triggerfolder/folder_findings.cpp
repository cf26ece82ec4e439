/*
 * Turns the checked entries of a folder into totals and printable lines, and into the findings
 * about one file just written. Counting and listing walk the same two lists and split the notes by
 * IsWarning, so totals and lines follow one rule. FindingsOfWritten fills a WrittenFindings, from
 * which WrittenSummaryLine then makes one sentence. The entries must come in the plug-in's order,
 * since position alone decides which of two files with one word keeps it.
 */
#include "folder_findings.h"

#include "command_line_text.h"
#include "fix_commands.h"
#include "same_file_name.h"
#include "sentence_parts.h"

namespace {

// Only exactly 1 takes the singular, so zero reads "0 warnings".
std::string Counted(std::size_t count, const char* one, const char* many)
{
    return Joined({Number(count), " ", count == 1 ? one : many});
}

// For the earlier of two files of one word, when the later one is there
// already: the written trigger takes the word from it. The command gives
// the written one another word, which leaves the later one as it was; for
// the second and further later files, the command told for the first.
std::string TakesWordFromText(std::string_view word, std::string_view laterFile, std::string_view command,
                              bool toldAbove)
{
    std::string what = Joined({CommandText(word), " is also the command word of ", laterFile,
                               ", which comes later in the plug-in's order: hubs now refuse that one"});
    // An empty command is never counted as told above: no new word was shown then, so each later
    // file gets the general advice instead.
    if (toldAbove && !command.empty())
        return Joined({what, ": the new word above mends this too"});
    if (command.empty())
        return Joined({what, ": give one of them another command word, or delete the one not wanted"});
    return Joined({what, RunText(command)});
}

// "a.trig, b.trig"
std::string Listed(const std::vector<std::string>& files)
{
    std::string text;
    for (const std::string& file : files)
        text += Joined({text.empty() ? "" : ", ", file});
    return text;
}

}  // namespace

FolderCounts CountFindings(const std::vector<CheckedEntry>& entries, const std::vector<UnreadEntry>& unread)
{
    FolderCounts counts;
    for (const CheckedEntry& entry : entries) {
        // The verdict is tested first, so a refusal counts only for an entry that loads, and each
        // entry adds to exactly one of the three totals.
        if (entry.verdict != TriggerVerdict::Loads)
            ++counts.skipped;
        else if (entry.refusal == CommandWordRefusal::None)
            ++counts.answering;
        else
            ++counts.refused;
        // Outside the branches above, so the notes of skipped and refused entries count too.
        for (const TriggerWarningNote& note : entry.warnings)
            ++(IsWarning(note.kind) ? counts.warnings : counts.notes);
    }
    // An unread entry carries one reason and no list of notes, hence one warning each, as
    // WarningLines gives one line each.
    counts.warnings += unread.size();
    return counts;
}

std::vector<std::string> WarningLines(const std::vector<CheckedEntry>& entries, const std::vector<UnreadEntry>& unread)
{
    std::vector<std::string> lines;
    lines.reserve(unread.size());
    for (const UnreadEntry& entry : unread)
        lines.push_back(Joined({entry.file, ": ", entry.reason}));
    for (const CheckedEntry& entry : entries)
        for (const TriggerWarningNote& note : entry.warnings)
            if (IsWarning(note.kind))
                lines.push_back(Joined({entry.file, ": ", note.text}));
    return lines;
}

std::vector<std::string> NoteLines(const std::vector<CheckedEntry>& entries)
{
    struct Group {
        // A view into the note's own text: entries must stay unchanged while the groups live,
        // which ends with this call.
        std::string_view text;
        std::string files;
    };
    std::vector<Group> groups;
    for (const CheckedEntry& entry : entries)
        for (const TriggerWarningNote& note : entry.warnings) {
            if (IsWarning(note.kind))
                continue;
            // Looked up afresh for each note, because push_back may move the groups and leave an
            // older pointer dangling.
            Group* group = nullptr;
            // A linear search keeps the groups in order of first appearance: one text on a.trig
            // and b.trig becomes "a.trig, b.trig: TEXT".
            for (Group& known : groups)
                if (known.text == note.text)
                    group = &known;
            if (group)
                group->files += Joined({", ", entry.file});
            else
                groups.push_back({note.text, entry.file});
        }
    std::vector<std::string> lines;
    lines.reserve(groups.size());
    for (const Group& group : groups)
        lines.push_back(Joined({group.files, ": ", group.text}));
    return lines;
}

std::string SummaryLine(const FolderCounts& counts)
{
    // All four parts are printed even at zero; the count of notes is left out.
    return Joined(
        {Counted(counts.answering, "trigger will answer", "triggers will answer"), "; ",
         Counted(counts.refused, "loads but hubs refuse its command word", "load but hubs refuse their command words"),
         "; ", Counted(counts.skipped, "file will be skipped", "files will be skipped"), "; ",
         Counted(counts.warnings, "warning", "warnings")});
}

WrittenFindings FindingsOfWritten(const std::vector<CheckedEntry>& entries, const std::vector<UnreadEntry>& unread,
                                  std::string_view file, NameTaken taken, const void* context, std::string_view folder)
{
    WrittenFindings findings;
    findings.file = std::string(file);
    for (const UnreadEntry& entry : unread)
        if (SameFileName(entry.file, file)) {
            findings.warnings.push_back(entry.reason);
            findings.unread = true;
        }
    // The length test must come before substr, since size() - 5 would wrap around for a shorter
    // name and substr would throw. For "a.trig" the tail starts at 1 and is ".trig". A file
    // already reported as unread gets no second reason here.
    if (!findings.unread && !IsMisnamedTrigger(file) &&
        (file.size() < 5 || !SameFileName(file.substr(file.size() - 5), ".trig"))) {
        findings.warnings.push_back(NotTriggerNameText(file, taken, context, folder));
        findings.unread = true;
    }
    // By index, as the searches below need to know what lies before and after the written file.
    for (std::size_t at = 0; at < entries.size(); ++at) {
        const CheckedEntry& written = entries[at];
        if (!SameFileName(written.file, file))
            continue;
        if (written.verdict != TriggerVerdict::Loads) {  // changed or gone since it was written
            findings.warnings.push_back(written.reason);
            findings.refused = true;
            continue;
        }
        findings.refused = written.refusal != CommandWordRefusal::None;
        findings.word = written.word;
        for (const TriggerWarningNote& note : written.warnings)
            (IsWarning(note.kind) ? findings.warnings : findings.notes).push_back(note.text);
        // Stops at the first match: with a.trig, b.trig and the written c.trig all holding "go",
        // a.trig is named.
        if (written.refusal == CommandWordRefusal::Taken)
            for (std::size_t earlier = 0; earlier < at && findings.firstWithWord.empty(); ++earlier)
                if (entries[earlier].verdict == TriggerVerdict::Loads && entries[earlier].word == written.word)
                    findings.firstWithWord = entries[earlier].file;
        // A trigger whose word is refused takes it from nobody, so later files are searched only
        // when it is accepted.
        if (written.refusal != CommandWordRefusal::None)
            continue;
        const FixPlace place{folder, taken, context};
        for (std::size_t later = at + 1; later < entries.size(); ++later)
            if (entries[later].verdict == TriggerVerdict::Loads && entries[later].word == written.word) {
                // FreeWord skips the written entry by address, so it must be given the element of
                // entries itself, not a copy. The later file still holds the word, so if OneWord
                // leaves "go" as it is, the proposal is "go-2", or "go-3" when that is taken. Each
                // pass starts from the same inputs and proposes the same word, which is why one
                // command serves all later files.
                findings.warnings.push_back(TakesWordFromText(
                    written.word, entries[later].file,
                    NewWordCommand(written, FreeWord(entries, OneWord(written.word), &written), place),
                    !findings.silenced.empty()));
                // Added after the text is built: the list is still empty for the first later file,
                // which therefore gets the command in full.
                findings.silenced.push_back(entries[later].file);
            }
    }
    return findings;
}

std::string WrittenSummaryLine(const WrittenFindings& findings)
{
    // The tests run from the strongest outcome down: an unread file cannot answer whatever its
    // word, and a refusal with a known earlier file is told before the general one.
    std::string word = CommandText(findings.word);
    std::string outcome;
    if (findings.unread)
        outcome = "written, but the plug-in will not read it";
    else if (findings.refused && !findings.firstWithWord.empty())
        outcome = Joined({"written, but ", findings.file, " will not answer ", word, ": ", findings.firstWithWord,
                          ", which has it too, comes first"});
    else if (findings.refused)
        outcome = "written, but the trigger will not answer";
    else if (!findings.silenced.empty())
        outcome = Joined({"written: ", findings.file, " will answer ", word, "; ", Listed(findings.silenced),
                          findings.silenced.size() == 1 ? " no longer answers " : " no longer answer ", word, ": ",
                          findings.file, ", written now, comes first"});
    else
        outcome = "written: the trigger will answer";
    return Joined({outcome, "; ", Counted(findings.warnings.size(), "warning", "warnings")});
}
