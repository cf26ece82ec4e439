#include "trigger_set.h"

#include "scratch_directory.h"
#include "test_host.h"
#include "trigger_file.h"

#include <charconv>
#include <cstdio>
#include <random>

namespace {

std::string MakeBody(std::mt19937& rng, std::size_t size)
{
    std::uniform_int_distribution<int> letter('a', 'z');
    std::uniform_int_distribution<int> wordLength(2, 9);
    std::string body;
    body.reserve(size);
    std::size_t lineStart = 0;
    while (body.size() < size) {
        if (body.size() - lineStart > 60) {
            body += "\r\n";
            lineStart = body.size();
        } else if (body.size() > lineStart) {
            body += ' ';
        }
        for (int i = wordLength(rng); i > 0; --i)
            body += static_cast<char>(letter(rng));
    }
    body.resize(size);
    return body;
}

// The sizes of the two texts the plug-in composes for a trigger: the help
// line "!" + name + TAB TAB TAB "-" TAB + description, and, with a title,
// "$UserCommand 1 1 " + title + "$<%[mynick]> !" + name + "&#124;|" (the
// names and titles made here hold no character that needs escaping).
std::size_t ComposedBytes(const BenchTrigger& trigger)
{
    std::size_t help = 1 + trigger.name.size() + 5 + trigger.description.size();
    std::size_t userCommand = 0;
    if (!trigger.title.empty())
        userCommand = 17 + trigger.title.size() + 14 + trigger.name.size() + 7;
    return help + userCommand;
}

// prefix + number, appended rather than added: GCC 12 warns falsely on
// "literal" + std::string.
std::string Numbered(std::string_view prefix, std::size_t number, std::string_view suffix = "")
{
    std::string text(prefix);
    text += std::to_string(number);
    text += suffix;
    return text;
}

}  // namespace

std::string MakeTriggerBody(std::size_t size)
{
    std::mt19937 rng(7);
    return MakeBody(rng, size);
}

bool WriteTriggerSet(std::size_t count, TriggerSet& set)
{
    set = TriggerSet{};
    if (!MakeTriggerFolder())
        return false;
    std::mt19937 rng(20240611);  // fixed rng value: the same files on every run
    std::uniform_int_distribution<std::size_t> bodySize(SHORTEST_BODY, LONGEST_BODY);
    set.triggers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        BenchTrigger trigger;
        trigger.name = Numbered("t", i);
        trigger.description = Numbered("Reply number ", i, " for the help list");
        if (i % 2 == 0) {
            trigger.title = Numbered("Replies\\Reply ", i);
            ++set.titled;
        }
        trigger.body = MakeBody(rng, bodySize(rng));
        // The bytes the trigger file writer makes, written plainly: its check,
        // temporary file and rename cost four times the plain write in a
        // folder this full, and nothing measured here depends on them.
        if (!WriteBytesToFile("Plugins\\Lumbrels\\" + trigger.name + ".trig",
                              RawTrigger(trigger.name, trigger.description, trigger.title, trigger.body)))
            return false;
        set.heldBytes += TRIGGER_HEADER_SIZE + trigger.body.size() + ComposedBytes(trigger);
        set.triggers.push_back(std::move(trigger));
    }
    return true;
}

const BenchTrigger* FindBenchTrigger(const TriggerSet& set, std::string_view name)
{
    std::size_t index = 0;
    if (name.size() < 2 || name[0] != 't')
        return nullptr;
    auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), index);
    if (error != std::errc() || end != name.data() + name.size() || index >= set.triggers.size())
        return nullptr;
    return &set.triggers[index];
}
