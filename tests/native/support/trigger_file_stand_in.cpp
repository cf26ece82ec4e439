// The trigger file's reader and writer natively, over the files in memory
// (MemoryFolder()): the reader's steps over a file's bytes, and a written
// file stored there and listed in its folder (memory_listing.h). Names are
// Latin-1.
#include "memory_file.h"
#include "memory_listing.h"
#include "trigger_write_plan.h"

namespace {

std::wstring Widened(std::string_view latin1)
{
    std::wstring wide;
    for (char byte : latin1)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(byte));
    return wide;
}

}  // namespace

bool ReadTriggerFile(const char* path, TriggerFile& out)
{
    auto found = MemoryFolder().find(std::string_view(path));
    if (found == MemoryFolder().end())
        return false;
    MemoryFile file{found->second};
    return ReadTrigger(MemoryFileSource(file), out);
}

WriteTriggerResult WriteTriggerFile(const char* path, const TriggerHeader& header, std::string_view body)
{
    TriggerWritePlan plan = PlanTriggerWrite(path, body, [](std::string_view text) { return text.size(); });
    if (plan.refusal != WriteTriggerResult::Success)
        return plan.refusal;
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(body.substr(0, plan.bodyLength));
    MemoryFolder()[path] = bytes;
    std::string_view whole(path);
    std::size_t cut = whole.find_last_of("\\/:");
    std::wstring folder = Widened(cut == std::string_view::npos ? "" : whole.substr(0, cut + 1));
    std::wstring name = Widened(whole.substr(cut == std::string_view::npos ? 0 : cut + 1));
    MemoryListing& listing = MemoryListings()[folder];
    for (const MemoryEntry& entry : listing.entries)
        if (entry.name == name)
            return WriteTriggerResult::Success;
    listing.entries.emplace_back(name);
    return WriteTriggerResult::Success;
}
