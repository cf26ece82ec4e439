// The trigger files the plug-in benchmarks load: a folder of N files in the
// current directory's Plugins\Lumbrels, with bodies of 100 bytes to 8 KB and
// every other trigger titled. The texts are kept, so that the floors can do
// the same work and the memory figure can be set against what is held.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t SHORTEST_BODY = 100;
inline constexpr std::size_t LONGEST_BODY = 8 * 1024;

struct BenchTrigger {
    std::string name;
    std::string description;
    std::string title;  // empty for every other trigger
    std::string body;
};

struct TriggerSet {
    std::vector<BenchTrigger> triggers;  // in the order written, trigger i named "t" + i
    std::size_t titled = 0;
    // What the loaded plug-in must hold for them: each header, body, help
    // line and user-command text.
    std::size_t heldBytes = 0;
};

// A body of exactly size bytes: lines of lower-case words ending in CR LF,
// as an operator would type them; the same text on every run.
std::string MakeTriggerBody(std::size_t size);

// Makes the folder and writes count files into it, each with a plain
// CreateFile and WriteFile; false when any write fails.
bool WriteTriggerSet(std::size_t count, TriggerSet& set);

// The trigger with this command word, or null.
const BenchTrigger* FindBenchTrigger(const TriggerSet& set, std::string_view name);
