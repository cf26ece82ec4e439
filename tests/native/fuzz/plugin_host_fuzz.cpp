// The plug-in's load, replies and unload against a host in the same
// process that lacks functions, refuses registrations and hands out ids
// again, with allocation failures. Invariants: the binding fails exactly
// when a function is missing; what stays registered is exactly the
// triggers kept, each with its own texts; a reply is the first kept
// trigger's of that command id, or nothing; unloading takes back every
// registration once, while its text is still alive.
#include "allocation_failure.h"
#include "fake_host.h"
#include "fuzz_check.h"
#include "host_api.h"
#include "memory_file.h"
#include "trigger_file_bytes.h"
#include "trigger_index.h"
#include "trigger_list.h"
#include "trigger_registry.h"
#include "trigger_reply.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace {

struct ModelTrigger {
    std::string name, help, menu, body;
};

// The texts the registry hands the host for a trigger of this head.
void ModelTexts(const TriggerHeader& header, ModelTrigger& model)
{
    model.name = std::string(TriggerFieldText(header.name));
    model.help = "!" + model.name + "\t\t\t-\t" + std::string(TriggerFieldText(header.description));
    model.menu.clear();
    std::string title(TriggerFieldText(header.userCommandTitle));
    if (!title.empty()) {
        auto escaped = [](std::string text) {
            std::string out;
            for (char c : text)
                out += c == '|' ? "&#124;" : c == '$' ? "&#36;" : std::string(1, c);
            return out;
        };
        model.menu = "$UserCommand 1 1 " + escaped(title) + "$<%[mynick]> !" + escaped(model.name) + "&#124;|";
    }
}

// What the registry should hold of this file.
bool ModelTriggerOf(const std::string& bytes, ModelTrigger& model)
{
    TriggerFile file;
    MemoryFile memory{bytes};
    if (!ReadTrigger(MemoryFileSource(memory), file))
        return false;
    ModelTexts(file.header, model);
    model.body = file.body;
    return true;
}

const LiveRegistration* Held(Registered kind, int32_t id, const std::string& text)
{
    for (const LiveRegistration& r : fakeHost.live)
        if (r.kind == kind && r.id == id && r.copy == text)
            return &r;
    return nullptr;
}

std::string ModelNick(const std::string& given)
{
    std::string nick = given.substr(0, 43);
    return nick.substr(0, nick.find('\0'));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    ResetFakeHost();
    MemoryFolder().clear();

    if (input.ConsumeIntegralInRange<int>(0, 15) == 0)
        fakeHost.missingNames.insert(
            HOST_FUNCTION_NAMES[input.ConsumeIntegralInRange<int>(0, HOST_FUNCTION_COUNT - 1)]);
    const bool bound = BindHostApi(FakeHostLookup);
    FUZZ_CHECK(bound == fakeHost.missingNames.empty());
    FUZZ_CHECK(fakeHost.lookedUp.size() == static_cast<std::size_t>(HOST_FUNCTION_COUNT));
    if (!bound)
        return 0;

    // The folder: triggers from short texts, or raw bytes.
    std::vector<std::string> paths;
    const int files = input.ConsumeIntegralInRange<int>(0, 5);
    for (int i = 0; i < files; ++i) {
        std::string path = "t" + std::to_string(i) + ".trig";
        if (input.ConsumeIntegralInRange<int>(0, 7) == 0) {
            MemoryFolder()[path] = input.ConsumeRandomLengthString(1000);
        } else {
            std::string name = input.ConsumeRandomLengthString(8);
            std::string description = input.ConsumeRandomLengthString(8);
            std::string title = input.ConsumeBool() ? input.ConsumeRandomLengthString(8) : "";
            std::string body = input.ConsumeRandomLengthString(64);
            MemoryFolder()[path] = TriggerFileBytes(name, description, title, body);
        }
        paths.push_back(path);
    }
    // The host's answers: refusals, ids used before, new ids.
    const int answers = input.ConsumeIntegralInRange<int>(0, 16);
    for (int i = 0; i < answers; ++i) {
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0:
            fakeHost.answers.push_back(NO_REGISTRATION);
            break;
        case 1:
            fakeHost.answers.push_back(input.ConsumeIntegralInRange<int32_t>(1, 4));
            break;
        default:
            fakeHost.answers.push_back(100 + i);
            break;
        }
    }
    const std::deque<int32_t> scripted = fakeHost.answers;
    const uint32_t failingAllocation = input.ConsumeIntegralInRange<uint32_t>(0, 40);

    // The model of the load without allocation failures: which triggers
    // the registry keeps, with the command id of each.
    std::vector<ModelTrigger> kept;
    std::vector<int32_t> keptIds;
    {
        std::deque<int32_t> answersLeft = scripted;
        int32_t nextId = 1;
        auto answer = [&] {
            if (answersLeft.empty())
                return nextId++;
            int32_t id = answersLeft.front();
            answersLeft.pop_front();
            ++nextId;
            return id;
        };
        for (const std::string& path : paths) {
            ModelTrigger model;
            if (!ModelTriggerOf(MemoryFolder()[path], model))
                continue;
            int32_t command = answer();
            if (command == NO_REGISTRATION || answer() == NO_REGISTRATION)
                continue;
            if (!model.menu.empty() && answer() == NO_REGISTRATION)
                continue;
            kept.push_back(model);
            keptIds.push_back(command);
        }
    }

    // The load, as LoadAllTriggers does it with a listing.
    ArmAllocationFailure(failingAllocation);
    {
        ProductCall product;
        ReleaseTriggerIndex();
        triggerList = TriggerList{};
        for (const std::string& path : paths)
            LoadTrigger(path.c_str());
        BuildTriggerIndex(triggerList);
    }
    const bool failedInLoad = AllocationFailed();
    DisarmAllocationFailure();

    // What is registered is exactly what the kept records hold.
    std::size_t records = 0;
    std::vector<const TriggerRecord*> loaded;
    for (const TriggerRecord* record = triggerList.head; record; record = record->next) {
        loaded.push_back(record);
        ++records;
        // Whatever failed on the way, a kept trigger's texts are whole.
        ModelTrigger texts;
        ModelTexts(record->header, texts);
        FUZZ_CHECK(record->helpText == texts.help);
        FUZZ_CHECK(record->userCommandText == texts.menu);
        FUZZ_CHECK(Held(Registered::Command, record->commandId, TriggerFieldText(record->header.name).data()));
        FUZZ_CHECK(Held(Registered::HelpLine, record->helpId, record->helpText));
        if (record->userCommandId != NO_REGISTRATION)
            FUZZ_CHECK(Held(Registered::UserCommand, record->userCommandId, record->userCommandText));
    }
    std::size_t menus = 0;
    for (const TriggerRecord* record : loaded)
        menus += record->userCommandId != NO_REGISTRATION;
    FUZZ_CHECK(LiveCount(Registered::Command) == records);
    FUZZ_CHECK(LiveCount(Registered::HelpLine) == records);
    FUZZ_CHECK(LiveCount(Registered::UserCommand) == menus);
    FUZZ_CHECK(fakeHost.faults.empty());
    if (!failedInLoad) {
        FUZZ_CHECK(loaded.size() == kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            FUZZ_CHECK(TriggerFieldText(loaded[i]->header.name) == kept[i].name);
            FUZZ_CHECK(loaded[i]->commandId == keptIds[i]);
            FUZZ_CHECK(loaded[i]->helpText == kept[i].help);
            FUZZ_CHECK(loaded[i]->userCommandText == kept[i].menu);
            FUZZ_CHECK(loaded[i]->body == kept[i].body);
        }
    }

    // Replies: for any id, the first loaded trigger's text, to the caller.
    for (int32_t client = 0; client < 3; ++client)
        if (input.ConsumeBool())
            fakeHost.nicks[client] = input.ConsumeRandomLengthString(46);
    ArmAllocationFailure(input.ConsumeIntegralInRange<uint32_t>(0, 4));
    for (int call = 0; call < 8 && input.remaining_bytes() > 0; ++call) {
        const int32_t commandId = input.ConsumeIntegralInRange<int32_t>(-1, 6) + (input.ConsumeBool() ? 100 : 0);
        const int32_t client = input.ConsumeIntegralInRange<int32_t>(0, 2);
        const uint8_t privateFlag = input.ConsumeIntegralInRange<uint8_t>(0, 2);
        const TriggerRecord* first = nullptr;
        for (const TriggerRecord* record : loaded)
            if (!first && record->commandId == commandId)
                first = record;
        std::string expected;
        const bool speaker = fakeHost.nicks.count(0) > 0;
        const bool recipient = privateFlag != 1 || fakeHost.nicks.count(client) > 0;
        if (first && speaker && recipient) {
            const std::string bot = ModelNick(fakeHost.nicks[0]);
            expected = privateFlag == 1 ? "$To: " + ModelNick(fakeHost.nicks[client]) + " From: " + bot + " $<" + bot +
                                              "> " + first->body + "|"
                                        : "<" + bot + "> " + first->body + "|";
        }
        fakeHost.sent.clear();
        const bool failedBefore = AllocationFailed();
        {
            ProductCall product;
            OnTriggerCommand(commandId, client, 0, 0, privateFlag);
        }
        const bool failedNow = AllocationFailed() && !failedBefore;
        if (expected.empty() || failedNow) {
            FUZZ_CHECK(fakeHost.sent.empty() || (fakeHost.sent.size() == 1 && fakeHost.sent[0].bytes == expected));
        } else {
            FUZZ_CHECK(fakeHost.sent.size() == 1);
            FUZZ_CHECK(fakeHost.sent[0].clientId == client);
            FUZZ_CHECK(fakeHost.sent[0].bytes == expected);
        }
    }
    DisarmAllocationFailure();

    // Unloading takes back everything, each text still alive when it is.
    {
        ProductCall product;
        ReleaseAllTriggers();
    }
    FUZZ_CHECK(fakeHost.live.empty());
    FUZZ_CHECK(fakeHost.faults.empty());
    FUZZ_CHECK(triggerList.head == nullptr && triggerList.tail == nullptr);
    return 0;
}
