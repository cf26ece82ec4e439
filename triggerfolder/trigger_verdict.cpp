#include "trigger_verdict.h"

#include "entry_texts.h"
#include "trigger_file.h"

namespace {

// Why the short name did not help, as the end of a sentence.
std::string ShortNameProblemText(const EntryNaming& naming)
{
    switch (naming.shortNameProblem) {
    case ShortNameProblem::None:
        break;
    case ShortNameProblem::Missing:
        return "it has no short name (short names can be off for a volume)";
    case ShortNameProblem::Unspelt:
        return Joined({"the code page cannot write ", ShortNameText(naming), " either"});
    case ShortNameProblem::TooLong:
        return Joined({"the path by ", ShortNameText(naming), " is too long as well"});
    case ShortNameProblem::NotThisEntry:
        return Joined({ShortNameText(naming), " opens another file"});
    }
    return "";
}

}  // namespace

std::string SkipReasonText(const EntryNaming& naming, const TriggerEntryCheck& check)
{
    switch (check.verdict) {
    case TriggerVerdict::Loads:
        return "";
    case TriggerVerdict::NameUnspelt:
        return Joined({"its name cannot be written in the hub's 8-bit code page, and ", ShortNameProblemText(naming)});
    case TriggerVerdict::PathTooLong:
        return Joined({"its path is too long to open (", Number(naming.fullPathLength),
                       " characters once resolved, at most ", Number(LONGEST_OPENABLE_PATH), "), and ",
                       ShortNameProblemText(naming), ": give it a shorter name"});
    case TriggerVerdict::IsFolder:
        return "it is a folder, not a file";
    case TriggerVerdict::DeviceName:
        return "Windows takes its name for the device of that name (NUL, CON, COM1...), which it opens instead of "
               "the file: give it another name";
    case TriggerVerdict::HeldOpen:
        return "another program holds it open without sharing it";
    case TriggerVerdict::AccessDenied:
        return "it may not be read (access denied)";
    case TriggerVerdict::Gone:
        return "it was gone when it was opened";
    case TriggerVerdict::CannotOpen:
        return Joined({"it cannot be opened (error ", Number(check.error), ")"});
    case TriggerVerdict::Empty:
        return "it is empty";
    case TriggerVerdict::ShorterThanHead:
        return Joined({"it is ", Number(check.size), " bytes, shorter than the ", Number(TRIGGER_HEADER_SIZE),
                       "-byte head of a trigger file"});
    case TriggerVerdict::CannotReadWhole:
        return Joined({"it could not be read whole: its text of ", Number(check.size - TRIGGER_HEADER_SIZE),
                       " bytes is too large to hold in memory, or reading failed"});
    }
    return "";
}
