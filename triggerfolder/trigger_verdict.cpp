/*
 * Turns the verdict on one listed entry, with the facts that go with it, into the reason the
 * plug-in skips it. SkipReasonText picks a wording per verdict; the two verdicts about names also
 * draw on ShortNameProblemText, since such an entry fails only after its short name was no help
 * either. The two phrases with sizes and lengths are public, so that other messages can tell them
 * in the same words. No state is kept, and an entry that loads gives an empty text.
 */
#include "trigger_verdict.h"

#include "sentence_parts.h"
#include "trigger_file.h"

namespace {

// Why the short name did not help, as the end of a sentence.
std::string ShortNameProblemText(const EntryNaming& naming)
{
    // There is no default case, so a compiler can warn when a new problem is added without a
    // wording. None leaves the switch and gives an empty text.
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

std::string ShorterThanHeadText(uint64_t size)
{
    return Joined({"it is ", Number(size), " bytes, shorter than the ", Number(TRIGGER_HEADER_SIZE),
                   "-byte head of a trigger file"});
}

std::string PathLengthText(std::size_t length)
{
    return Joined({Number(length), " characters once resolved, at most ", Number(LONGEST_OPENABLE_PATH)});
}

std::string SkipReasonText(const EntryNaming& naming, const TriggerEntryCheck& check)
{
    switch (check.verdict) {
    case TriggerVerdict::Loads:
        return "";
    case TriggerVerdict::NameUnspelt:
        // The short-name clause follows "and", so this verdict must come with a short-name problem
        // other than None, or the sentence has a gap before its colon.
        return Joined({"its name cannot be written in the hub's 8-bit code page, and ", ShortNameProblemText(naming),
                       ": give it a name of characters the code page has"});
    case TriggerVerdict::PathTooLong:
        return Joined({"its path is too long to open (", PathLengthText(naming.fullPathLength), "), and ",
                       ShortNameProblemText(naming), ": give it a shorter name"});
    case TriggerVerdict::IsFolder:
        return "it is a folder, not a file: give it a name that does not end in .trig, and move its triggers "
               "into the trigger folder itself";
    case TriggerVerdict::DeviceName:
        return "Windows takes its name for the device of that name (NUL, CON, COM1...), which it opens instead of "
               "the file: give it another name";
    case TriggerVerdict::HeldOpen:
        return "another program holds it open without sharing it: close that program, then start the hub again";
    case TriggerVerdict::AccessDenied:
        return "it may not be read (access denied): give the hub's account the right to read it (the file's "
               "Properties, Security), or copy it anew";
    case TriggerVerdict::Gone:
        return "it was gone when it was opened: check the folder again";
    case TriggerVerdict::CannotOpen:
        return Joined({"it cannot be opened (error ", Number(check.error), "): check it again, or copy it anew"});
    case TriggerVerdict::Empty:
        return "it is empty: write it again with Sornak or trigtool write, or delete it";
    case TriggerVerdict::ShorterThanHead:
        return Joined({ShorterThanHeadText(check.size),
                       ": it is no trigger: write it again with Sornak or trigtool write, or delete it"});
    case TriggerVerdict::CannotReadWhole:
        // The size counts the head as well, so the head is taken off: 1000 bytes leave a text of
        // 232. The subtraction is unsigned and relies on this verdict being given only when a
        // whole head is there; a size under 768 would wrap to a huge number.
        return Joined({"it could not be read whole: its text of ", Number(check.size - TRIGGER_HEADER_SIZE),
                       " bytes is too large to hold in memory, or reading failed: close other programs and check "
                       "again, or give it a shorter text"});
    }
    return "";
}
