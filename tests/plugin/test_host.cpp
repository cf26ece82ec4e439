/*
 * Plays the hub host towards the real Lumbrel.dll: it hands out host functions by name, records
 * what the library calls and keeps the registrations not yet taken back. Load has to succeed
 * before Init or Unload; from then on control goes from the test into the library and comes back
 * through the free __stdcall functions, which find the one TestHost by a global pointer and pass
 * the call to its method. Those methods share their records under one mutex, released before
 * control enters the library. The free functions at the end write trigger files and turn the
 * records into text for comparing.
 */
#include "test_host.h"

#include "host_table.h"
#include "trigger_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace {

// The functions given to the library carry no context argument, so this pointer is how they reach
// the test's object. It is null while no TestHost exists, and Host() does not test for that.
TestHost* activeHost = nullptr;

TestHost& Host()
{
    return *activeHost;
}

int32_t __stdcall HostRegisterCommand(const char* word, TriggerCommandHandler handler)
{
    return Host().Register(HostCallKind::RegisterCommand, word, nullptr, 0, handler);
}

int32_t __stdcall HostRegisterHelpString(const char* language, const char* text, int32_t zero)
{
    return Host().Register(HostCallKind::RegisterHelpString, text, language, zero, nullptr);
}

int32_t __stdcall HostRegisterUserCommand(const char* text)
{
    return Host().Register(HostCallKind::RegisterUserCommand, text, nullptr, 0, nullptr);
}

int32_t __stdcall HostUnregisterCommand(int32_t id)
{
    Host().Unregister(HostCallKind::UnregisterCommand, id);
    return 0;
}

int32_t __stdcall HostUnregisterHelpString(int32_t id)
{
    Host().Unregister(HostCallKind::UnregisterHelpString, id);
    return 0;
}

int32_t __stdcall HostUnregisterUserCommand(int32_t id)
{
    Host().Unregister(HostCallKind::UnregisterUserCommand, id);
    return 0;
}

// Declared wider than the plug-in's one-byte result, so that a test can set
// bits above the truth value.
uint32_t __stdcall HostClientNickFromId(int32_t clientId, char* nick)
{
    return Host().NickFromId(clientId, nick);
}

int32_t __stdcall HostSendTo(int32_t clientId, const char* data, int32_t length)
{
    Host().Send(clientId, data, length);
    return 0;
}

void NoteUncalledCall(const char* name)
{
    Host().UncalledFunctionCalled(name);
}

// The eight the plug-in calls record each call; every other name has a
// stub of its own, and a call to one fails the test.
const HostFunctionTable offeredFunctions = WithStubsForTheRest<NoteUncalledCall>({
    // Wider than the plug-in's one-byte result on purpose (through void*:
    // the host's lookup hands it out as that anyway).
    .ClientNickFromId = reinterpret_cast<ClientNickFromIdFunction>(reinterpret_cast<void*>(&HostClientNickFromId)),
    .RegisterCommand = &HostRegisterCommand,
    .RegisterHelpString = &HostRegisterHelpString,
    .RegisterUserCommand = &HostRegisterUserCommand,
    .SendTo = &HostSendTo,
    .UnregisterCommand = &HostUnregisterCommand,
    .UnregisterHelpString = &HostUnregisterHelpString,
    .UnregisterUserCommand = &HostUnregisterUserCommand,
});

HostCallKind RegistrationOf(HostCallKind unregister)
{
    switch (unregister) {
    case HostCallKind::UnregisterCommand:
        return HostCallKind::RegisterCommand;
    case HostCallKind::UnregisterHelpString:
        return HostCallKind::RegisterHelpString;
    default:
        return HostCallKind::RegisterUserCommand;
    }
}

std::wstring FolderOfThisProgram()
{
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return L"";
    std::wstring folder(path, length);
    // Keeps the last separator, so that a file name can be appended. With no separator, npos + 1
    // wraps to 0 and the result is empty, which Load reports like a failed call.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

}  // namespace

const char* HostCallKindName(HostCallKind kind)
{
    switch (kind) {
    case HostCallKind::RegisterCommand:
        return "RegisterCommand";
    case HostCallKind::RegisterHelpString:
        return "RegisterHelpString";
    case HostCallKind::RegisterUserCommand:
        return "RegisterUserCommand";
    case HostCallKind::UnregisterCommand:
        return "UnregisterCommand";
    case HostCallKind::UnregisterHelpString:
        return "UnregisterHelpString";
    case HostCallKind::UnregisterUserCommand:
        return "UnregisterUserCommand";
    case HostCallKind::ClientNickFromId:
        return "ClientNickFromId";
    case HostCallKind::SendTo:
        return "SendTo";
    }
    return "?";
}

void* __stdcall TestHostLookup(const char* name)
{
    return Host().LookUp(name);
}

TestHost::TestHost(TestHostConfig config) : config_(std::move(config))
{
    if (activeHost)
        ADD_FAILURE() << "a second TestHost was made while one exists";
    activeHost = this;
}

TestHost::~TestHost()
{
    // plugin_pin_test.cpp expects the library to stay mapped after its last release, so this does
    // not reset it: what it keeps in static storage can still be there for the next TestHost.
    if (module_)
        FreeLibrary(module_);
    if (activeHost == this)
        activeHost = nullptr;
}

void TestHost::Configure(TestHostConfig config)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Replaces every setting at once. The running counts and ids are left alone, so call numbers
    // in the new settings still count from this object's first registration.
    config_ = std::move(config);
}

std::string TestHost::Load()
{
    std::wstring folder = FolderOfThisProgram();
    if (folder.empty())
        return "the test program's folder is unknown";
    // Loaded by full path, because the tests work in a scratch current directory.
    module_ = LoadLibraryW((folder + L"Lumbrel.dll").c_str());
    if (!module_)
        return "LoadLibrary failed with error " + std::to_string(GetLastError());
    init_ = reinterpret_cast<InitPluginFunction>(reinterpret_cast<void*>(GetProcAddress(module_, "InitPlugin")));
    unload_ = reinterpret_cast<UnloadPluginFunction>(reinterpret_cast<void*>(GetProcAddress(module_, "UnloadPlugin")));
    if (!init_ || !unload_)
        return "Lumbrel.dll lacks InitPlugin or UnloadPlugin";
    return "";
}

const char* TestHost::Init()
{
    return InitWith(TestHostLookup);
}

const char* TestHost::InitWith(HostLookup lookup)
{
    // Called without the lock: InitPlugin comes back through LookUp and Register, which take
    // mutex_, and one thread may not lock a std::mutex twice.
    return init_(lookup);
}

void TestHost::Unload()
{
    unload_();
}

bool TestHost::Issue(int32_t commandId, int32_t clientId, uint8_t privateFlag, int32_t ignored1, int32_t ignored2)
{
    TriggerCommandHandler handler = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto [first, last] = held_.equal_range(commandId);
        // Several registrations can hold one id, as commandIds may hand a command the id of a help
        // string; the kind picks out the command.
        for (auto held = first; held != last && !handler; ++held)
            if (held->second.kind == HostCallKind::RegisterCommand)
                handler = held->second.handler;
    }
    if (!handler)
        return false;
    // Unlocked: the handler calls back into the host.
    handler(commandId, clientId, ignored1, ignored2, privateFlag);
    return true;
}

bool TestHost::IssueThroughFirstHandler(int32_t commandId, int32_t clientId, uint8_t privateFlag)
{
    TriggerCommandHandler handler = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Asks nothing of held_, so a test can send an id that was never given or is already taken
        // back. The handler stays known after its command is unregistered.
        handler = firstHandler_;
    }
    if (!handler)
        return false;
    handler(commandId, clientId, 0, 0, privateFlag);
    return true;
}

std::vector<HostCall> TestHost::Calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<HostCall> TestHost::CallsOf(HostCallKind kind) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HostCall> calls;
    for (const HostCall& call : calls_)
        if (call.kind == kind)
            calls.push_back(call);
    return calls;
}

std::vector<std::string> TestHost::Lookups() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lookups_;
}

std::vector<std::string> TestHost::UncalledFunctionsCalled() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return uncalled_;
}

std::vector<HeldRegistration> TestHost::Held() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<HeldRegistration> held;
    for (const auto& [id, registration] : held_)
        held.push_back(registration);
    return held;
}

void TestHost::ClearCalls()
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

void TestHost::ClearLookups()
{
    std::lock_guard<std::mutex> lock(mutex_);
    lookups_.clear();
}

int32_t TestHost::CommandIdOf(std::string_view word) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, registration] : held_)
        if (registration.kind == HostCallKind::RegisterCommand && registration.text == word)
            return id;
    return NO_REGISTRATION;
}

void* TestHost::LookUp(const char* name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before any refusal, so that a missing name shows in Lookups too; the tests compare
    // the full order even when InitPlugin refuses.
    lookups_.push_back(name ? name : "(null)");
    if (!name || config_.missingNames.count(name))
        return nullptr;
    return HostFunctionByName(offeredFunctions, name);
}

int32_t TestHost::Register(HostCallKind kind, const char* text, const char* language, int32_t number,
                           TriggerCommandHandler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    HostCall call;
    call.kind = kind;
    call.text = text ? text : "";
    call.language = language ? language : "";
    call.pointer = text;
    call.number = number;
    call.handler = handler;

    const std::set<int>& refused = kind == HostCallKind::RegisterCommand      ? config_.refusedCommands
                                   : kind == HostCallKind::RegisterHelpString ? config_.refusedHelpStrings
                                                                              : config_.refusedUserCommands;
    // Counts from 1 for each kind, refused calls included: with only 2 in refusedHelpStrings the
    // first help string is granted, the second refused and the third granted. Unloading does not
    // start the count again.
    int count = ++registrationCounts_[kind];
    if (refused.count(count) || !text) {
        call.result = NO_REGISTRATION;
    } else {
        // Used up even when commandIds gives another id: if nextId_ is 5, a command given 40
        // leaves 6 for the next registration.
        call.result = nextId_++;
        auto given = config_.commandIds.find(count);
        if (kind == HostCallKind::RegisterCommand && given != config_.commandIds.end())
            call.result = given->second;
        held_.emplace(call.result, HeldRegistration{kind, call.result, text, call.text, handler});
        if (kind == HostCallKind::RegisterCommand && !firstHandler_)
            firstHandler_ = handler;
    }
    calls_.push_back(std::move(call));
    return calls_.back().result;
}

bool TestHost::HeldTextsIntactLocked() const
{
    // Needs mutex_ held by the caller. The size plus 1 takes in the closing zero, so "faq"
    // compares four bytes and a text that grew to "faqs" is noticed. The pointers are never null,
    // as Register holds nothing for a null text.
    for (const auto& [id, registration] : held_)
        if (std::memcmp(registration.pointer, registration.text.c_str(), registration.text.size() + 1) != 0)
            return false;
    return true;
}

void TestHost::Unregister(HostCallKind kind, int32_t id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    HostCall call;
    call.kind = kind;
    call.number = id;
    // Checked before the erase, so the text being taken back counts as well: the library has to
    // keep each text unchanged until its unregister call has been made.
    if (config_.checkHeldTexts)
        call.heldTextsIntact = HeldTextsIntactLocked();
    auto [first, last] = held_.equal_range(id);
    auto held = first;
    // The id alone is not enough: a help string's id passed to UnregisterCommand is recorded as
    // unknown and removes nothing, unless a command holds the same id.
    while (held != last && held->second.kind != RegistrationOf(kind))
        ++held;
    call.knownRegistration = held != last;
    if (call.knownRegistration)
        held_.erase(held);
    calls_.push_back(std::move(call));
}

uint32_t TestHost::NickFromId(int32_t clientId, char* nick)
{
    std::lock_guard<std::mutex> lock(mutex_);
    HostCall call;
    call.kind = HostCallKind::ClientNickFromId;
    call.number = clientId;
    auto known = config_.nicks.find(clientId);
    if (known != config_.nicks.end()) {
        // Leaves room for the closing zero, so a longer configured nick is cut. For an unknown id
        // the buffer is not written at all.
        std::size_t length = std::min<std::size_t>(known->second.size(), HOST_NICK_BUFFER_SIZE - 1);
        std::memcpy(nick, known->second.data(), length);
        nick[length] = '\0';
        call.text.assign(nick, length);
        call.result = 1;
    }
    calls_.push_back(std::move(call));
    // The high bits are added after recording, so Calls shows the plain truth value. With 0x100
    // configured, a known nick answers 0x101, of which the plug-in's one-byte type takes 1.
    return calls_.back().result | config_.nickAnswerHighBits;
}

void TestHost::Send(int32_t clientId, const char* data, int32_t length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    HostCall call;
    call.kind = HostCallKind::SendTo;
    call.number = clientId;
    call.length = length;
    call.pointer = data;
    // Goes by length and not by a closing zero, so zeros inside the data are kept; a null pointer
    // or a length of 0 or less leaves the text empty, while the other fields show what was passed.
    if (data && length > 0)
        call.text.assign(data, static_cast<std::size_t>(length));
    calls_.push_back(std::move(call));
}

void TestHost::UncalledFunctionCalled(const char* name)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        uncalled_.push_back(name);
    }
    ADD_FAILURE() << "the plug-in called the host function " << name << ", which it must never call";
}

bool MakeTriggerFolder()
{
    // CreateDirectoryA fails on a folder that exists, so this works once per current directory and
    // not after a test has made Plugins itself.
    return CreateDirectoryA("Plugins", nullptr) && CreateDirectoryA("Plugins\\Lumbrels", nullptr);
}

bool WriteTrigger(const std::string& path, std::string_view name, std::string_view description, std::string_view title,
                  std::string_view body)
{
    TriggerHeader header{};
    SetTriggerFieldText(header.name, name);
    SetTriggerFieldText(header.description, description);
    SetTriggerFieldText(header.userCommandTitle, title);
    return WriteTriggerFile(path.c_str(), header, body) == WriteTriggerResult::Success;
}

// Lays out the bytes by hand, without SetTriggerFieldText or WriteTriggerFile having a say. A text
// that fills its field or is longer leaves no closing zero there, and the body follows after three
// fields of TRIGGER_FIELD_SIZE bytes.
std::string RawTrigger(std::string_view name, std::string_view description, std::string_view title,
                       std::string_view body)
{
    std::string bytes;
    for (std::string_view text : {name, description, title}) {
        std::string field(text.substr(0, TRIGGER_FIELD_SIZE));
        field.resize(TRIGGER_FIELD_SIZE, '\0');
        bytes += field;
    }
    bytes += body;
    return bytes;
}

namespace {

std::string Bracketed(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "[";
    for (char c : text) {
        // As a signed char, E9 would be negative, pass the test for control bytes and index hex
        // before its start; unsigned, it is copied out as it is. A byte of 01 becomes \x01.
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (byte < 0x20 || byte == 0x7f) {
            out += "\\x";
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else
            out += c;
    }
    return out + "]";
}

std::string DescribeOne(const HostCall& call)
{
    std::string line = HostCallKindName(call.kind);
    switch (call.kind) {
    case HostCallKind::RegisterCommand:
    case HostCallKind::RegisterUserCommand:
        line += " " + Bracketed(call.text) + " = " + std::to_string(call.result);
        break;
    case HostCallKind::RegisterHelpString:
        line += " " + Bracketed(call.language) + " " + Bracketed(call.text) + " " + std::to_string(call.number) +
                " = " + std::to_string(call.result);
        break;
    case HostCallKind::UnregisterCommand:
    case HostCallKind::UnregisterHelpString:
    case HostCallKind::UnregisterUserCommand:
        line += " " + std::to_string(call.number);
        if (!call.knownRegistration)
            line += " unknown";
        if (!call.heldTextsIntact)
            line += " texts-changed";
        break;
    case HostCallKind::ClientNickFromId:
        line += " " + std::to_string(call.number) + " = " + (call.result ? Bracketed(call.text) : "none");
        break;
    case HostCallKind::SendTo:
        line += " " + std::to_string(call.number) + " " + Bracketed(call.text) + " " + std::to_string(call.length);
        break;
    }
    return line;
}

}  // namespace

std::string Describe(const std::vector<HostCall>& calls)
{
    std::string text;
    for (const HostCall& call : calls) {
        if (!text.empty())
            text += '\n';
        text += DescribeOne(call);
    }
    return text;
}

// Cuts one trigger's registrations out of the record, with their undoing if one was refused.
// Suppose the command gets 1, the help string 2 and the menu entry is refused: the run takes these
// three, switches to undoing and goes on through UnregisterHelpString to UnregisterCommand, five
// calls in all. Only the word's first registration is looked at; a word not found gives an empty
// run.
std::vector<HostCall> LoadCallsOf(const std::vector<HostCall>& calls, std::string_view word)
{
    std::vector<HostCall> run;
    std::size_t at = 0;
    while (at < calls.size() && (calls[at].kind != HostCallKind::RegisterCommand || calls[at].text != word))
        ++at;
    if (at == calls.size())
        return run;
    run.push_back(calls[at]);
    bool undoing = calls[at].result == NO_REGISTRATION;
    if (undoing)
        return run;
    for (++at; at < calls.size(); ++at) {
        const HostCall& call = calls[at];
        bool registration =
            call.kind == HostCallKind::RegisterHelpString || call.kind == HostCallKind::RegisterUserCommand;
        bool unregistration = call.kind == HostCallKind::UnregisterCommand ||
                              call.kind == HostCallKind::UnregisterHelpString ||
                              call.kind == HostCallKind::UnregisterUserCommand;
        // Registrations belong to the run only before a refusal, unregister calls only after one;
        // anything else, such as the next trigger's RegisterCommand, ends it. Without this an
        // ordinary unload would be taken for an undo.
        if (!(registration && !undoing) && !(unregistration && undoing))
            break;
        run.push_back(call);
        if (registration && call.result == NO_REGISTRATION)
            undoing = true;
        // The command is the first registration, so its unregister ends the undo.
        if (call.kind == HostCallKind::UnregisterCommand)
            break;
    }
    return run;
}
