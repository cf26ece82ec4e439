// What the folder check found, in plain records, and the lines trigtool's
// check and write and the preview hub's log print of it: the warnings one
// by one, the notes of one kind in one line naming their files, and the
// summary. Needs no Windows.
#pragma once

#include "command_word_rule.h"
#include "trigger_verdict.h"
#include "trigger_warnings.h"
#include "unread_entries.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CheckedEntry {
    std::string file;  // the entry's name as shown (EntryNameText)
    TriggerVerdict verdict;
    std::string reason;  // why it is skipped; empty when it loads
    // When it loads: the header texts and the text's size.
    std::string word, description, title;
    std::size_t textSize = 0;
    // Why hubs refuse its command word, by the rule the preview hub
    // registers by: a trigger that loads and is refused never answers.
    CommandWordRefusal refusal = CommandWordRefusal::None;
    uint64_t size = 0;           // of the file, as read or looked at
    uint64_t digest = 0;         // of its head and text when it loads: tells a rewrite
    bool plainText = false;      // a text saved under a trigger's name
    bool plainTextUtf8 = false;  // that text is UTF-8 without a mark, as Notepad saves it
    std::string firstLine;       // that text's first line, for a description
    // The short name it is opened by, when its own cannot be written in 8
    // bits or makes too long a path; empty when it is opened by its own.
    std::string shortName;
    std::size_t fullPathLength = 0;  // of the path by its own name, resolved; 0 when unknown
    // A folder named as a trigger: the "*.trig" files it holds, once listed.
    std::vector<std::string> triggersInside;
    bool insideKnown = false;
    std::vector<TriggerWarningNote> warnings;  // warnings and notes
};

// A file or folder the plug-in never reads although it may be meant to be
// a trigger: each is a warning.
struct UnreadEntry {
    std::string file;  // as shown, with its folder when that is not the one checked
    std::string reason;
};

// The counts for the summary line.
struct FolderCounts {
    std::size_t answering = 0;  // load, and hubs take their words
    std::size_t refused = 0;    // load, but hubs refuse their words
    std::size_t skipped = 0;
    std::size_t warnings = 0;  // the unread entries among them
    std::size_t notes = 0;
};
FolderCounts CountFindings(const std::vector<CheckedEntry>& entries, const std::vector<UnreadEntry>& unread);

// "file: warning", the unread entries first, then each entry's in the
// plug-in's order.
std::vector<std::string> WarningLines(const std::vector<CheckedEntry>& entries, const std::vector<UnreadEntry>& unread);

// "a.trig, b.trig: note": the notes of one text in one line, in the order
// of their first file.
std::vector<std::string> NoteLines(const std::vector<CheckedEntry>& entries);

// "3 triggers will answer; ...; 2 warnings"
std::string SummaryLine(const FolderCounts& counts);

// What check tells about the one trigger write has just written (shown as
// file) in the folder it lies in: its warnings (the name the plug-in does
// not read, a later file whose word it now takes among them), its notes,
// and whether hubs refuse its command word.
struct WrittenFindings {
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
    bool refused = false;  // hubs refuse its command word, or it was skipped
    bool unread = false;   // the plug-in does not read it at all
    std::string file, word;
    std::string firstWithWord;          // the earlier trigger of its word, which answers instead of it
    std::vector<std::string> silenced;  // the later triggers of its word, which answered before it was written
};
// taken tells the names of the folder, for a rename; folder is the
// folder as typed where write ran, with its final backslash, for the
// commands that mend a finding.
WrittenFindings FindingsOfWritten(const std::vector<CheckedEntry>& entries, const std::vector<UnreadEntry>& unread,
                                  std::string_view file, NameTaken taken, const void* context, std::string_view folder);

// The last line write prints, after the findings: "written: the trigger
// will answer; 1 warning", or the trigger that no longer answers for it.
std::string WrittenSummaryLine(const WrittenFindings& findings);
