// The folder check's texts about entries the plug-in skips or does not
// read, for any facts, against rules written out here: a reason exactly for
// a skipped entry and none for one that loads, each text one line that
// names the figures it is given, and a name taken as a misnamed trigger
// exactly when it holds ".trig", in any case, without ending in it.
#include "fuzz_check.h"
#include "trigger_file.h"
#include "trigger_verdict.h"
#include "unread_entries.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>

namespace {

bool OneLine(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool Holds(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Any bytes of the input as a text that comes shown already: one line.
std::string ShownLine(FuzzedDataProvider& input, std::size_t most)
{
    std::string text = input.ConsumeRandomLengthString(most);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

void CheckSkipReason(FuzzedDataProvider& input)
{
    EntryNaming naming;
    naming.naming = input.PickValueInArray({TriggerEntryNaming::OwnName, TriggerEntryNaming::ShortNameUnspelt,
                                            TriggerEntryNaming::ShortNameTooLong, TriggerEntryNaming::OwnNameTooLong,
                                            TriggerEntryNaming::Unreachable});
    naming.shortNameProblem =
        input.PickValueInArray({ShortNameProblem::None, ShortNameProblem::Missing, ShortNameProblem::Unspelt,
                                ShortNameProblem::TooLong, ShortNameProblem::NotThisEntry});
    naming.fullPathLength = input.ConsumeIntegralInRange<std::size_t>(0, 40000);
    const std::string shortName = ShownLine(input, 16);
    naming.shortName = shortName;
    TriggerEntryCheck check{};
    check.verdict = input.PickValueInArray(
        {TriggerVerdict::Loads, TriggerVerdict::NameUnspelt, TriggerVerdict::PathTooLong, TriggerVerdict::IsFolder,
         TriggerVerdict::DeviceName, TriggerVerdict::HeldOpen, TriggerVerdict::AccessDenied, TriggerVerdict::Gone,
         TriggerVerdict::CannotOpen, TriggerVerdict::Empty, TriggerVerdict::ShorterThanHead,
         TriggerVerdict::CannotReadWhole});
    check.error = input.ConsumeIntegral<uint32_t>();
    // What the check sees of each verdict's size: none when it was not
    // opened or is empty, 1-767 bytes for a short one, a whole head at least
    // for one that could not be read whole.
    switch (check.verdict) {
    case TriggerVerdict::ShorterThanHead:
        check.size = input.ConsumeIntegralInRange<uint64_t>(1, TRIGGER_HEADER_SIZE - 1);
        break;
    case TriggerVerdict::CannotReadWhole:
    case TriggerVerdict::Loads:
        check.size = input.ConsumeIntegralInRange<uint64_t>(TRIGGER_HEADER_SIZE, UINT64_MAX);
        break;
    default:
        check.size = 0;
        break;
    }

    const std::string reason = SkipReasonText(naming, check);
    if (check.verdict == TriggerVerdict::Loads) {
        FUZZ_CHECK(reason.empty());
        return;
    }
    FUZZ_CHECK(OneLine(reason));
    switch (check.verdict) {
    case TriggerVerdict::PathTooLong:
        FUZZ_CHECK(Holds(reason, "(" + std::to_string(naming.fullPathLength) + " characters"));
        break;
    case TriggerVerdict::CannotOpen:
        FUZZ_CHECK(Holds(reason, "(error " + std::to_string(check.error) + ")"));
        break;
    case TriggerVerdict::ShorterThanHead:
        FUZZ_CHECK(Holds(reason, "it is " + std::to_string(check.size) + " bytes"));
        break;
    case TriggerVerdict::CannotReadWhole:
        FUZZ_CHECK(Holds(reason, "its text of " + std::to_string(check.size - TRIGGER_HEADER_SIZE) + " bytes"));
        break;
    default:
        break;
    }
    if ((check.verdict == TriggerVerdict::NameUnspelt || check.verdict == TriggerVerdict::PathTooLong) &&
        naming.shortNameProblem != ShortNameProblem::None && naming.shortNameProblem != ShortNameProblem::Missing)
        FUZZ_CHECK(Holds(reason, shortName));
}

bool NothingTaken(std::string_view, const void*)
{
    return false;
}

bool OnlyTaken(std::string_view name, const void* context)
{
    return name == *static_cast<const std::string*>(context);
}

void CheckUnreadTexts(FuzzedDataProvider& input)
{
    const std::string name = ShownLine(input, 40);
    const std::string lower = Lower(name);
    const bool holdsTrig = lower.find(".trig") != std::string::npos;
    const bool endsInTrig = lower.ends_with(".trig");
    FUZZ_CHECK(IsMisnamedTrigger(name) == (holdsTrig && !endsInTrig));
    if (holdsTrig && !endsInTrig) {
        const std::string meant = name.substr(0, lower.rfind(".trig") + 5);
        const std::string text = MisnamedTriggerText(name, NothingTaken, nullptr);
        FUZZ_CHECK(OneLine(text));
        // The name meant: up to and with the last ".trig".
        FUZZ_CHECK(text.ends_with(": rename it " + meant));
        // Taken, it is never proposed.
        const std::string free = MisnamedTriggerText(name, OnlyTaken, &meant);
        FUZZ_CHECK(OneLine(free) && !free.ends_with(": rename it " + meant));
    }
    const std::string folder = ShownLine(input, 40);
    const std::string path = ShownLine(input, 40);
    FUZZ_CHECK(OneLine(SubFolderText(folder)) && Holds(SubFolderText(folder), folder));
    const std::string below = TriggerFolderBelowText(folder, path);
    // The folder's command, the path quoted where cmd needs it.
    FUZZ_CHECK(OneLine(below) &&
               (below.ends_with("trigtool check " + path) || below.ends_with("trigtool check \"" + path + "\"")));
    FUZZ_CHECK(OneLine(TriggerElsewhereText(UnreadPlace::HubFolder)));
    FUZZ_CHECK(OneLine(TriggerElsewhereText(UnreadPlace::ToolsFolder)));
    FUZZ_CHECK(TriggerElsewhereText(UnreadPlace::HubFolder) != TriggerElsewhereText(UnreadPlace::ToolsFolder));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    CheckSkipReason(input);
    CheckUnreadTexts(input);
    return 0;
}
