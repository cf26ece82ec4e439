// A hub host for tests. It loads the real Lumbrel.dll with LoadLibrary and
// offers InitPlugin a lookup over every host function of the list
// (HOST_FUNCTION_COUNT): the eight the plug-in uses record every call and
// hand out ids, the others are distinct functions that fail the running
// test if they are ever called.
//
// The host functions are plain __stdcall functions without a context, so
// only one TestHost may exist at a time. Recording is guarded by a mutex:
// handler calls may come from several threads.
#pragma once

#include "host_interface.h"

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

enum class HostCallKind {
    RegisterCommand,
    RegisterHelpString,
    RegisterUserCommand,
    UnregisterCommand,
    UnregisterHelpString,
    UnregisterUserCommand,
    ClientNickFromId,
    SendTo,
};

const char* HostCallKindName(HostCallKind kind);

// One call the plug-in made to the host, with copies of its texts.
struct HostCall {
    HostCallKind kind = HostCallKind::SendTo;
    // The id unregistered, the client id of ClientNickFromId and SendTo, or
    // RegisterHelpString's third argument.
    int32_t number = 0;
    // Command word, help text, user-command text or the bytes sent.
    std::string text;
    std::string language;                     // RegisterHelpString's first argument
    const char* pointer = nullptr;            // where text was, as handed to the host
    TriggerCommandHandler handler = nullptr;  // RegisterCommand's handler
    int32_t length = 0;                       // SendTo's byte count
    int32_t result = 0;                       // id handed back (-1: refused); nick answer
    // Unregister calls: every text the host still held matched the copy
    // taken at its registration, and the id was one the host had handed out
    // for that kind and not yet taken back.
    bool heldTextsIntact = true;
    bool knownRegistration = true;
};

struct TestHostConfig {
    std::set<std::string> missingNames;  // the lookup answers null for these
    // Which calls of each kind to refuse with -1, counted from 1.
    std::set<int> refusedCommands;
    std::set<int> refusedHelpStrings;
    std::set<int> refusedUserCommands;
    // The id to hand out for the n-th RegisterCommand (counted from 1)
    // instead of the next free one: ids in any order, or one id twice.
    std::map<int, int32_t> commandIds;
    // The nick of each client id; ids not listed have none. At most 43 bytes
    // of each are written, then a NUL.
    std::map<int32_t, std::string> nicks;
    // Added to ClientNickFromId's answer: the plug-in may only look at the
    // low byte of it.
    uint32_t nickAnswerHighBits = 0;
    // Compare every held text with its copy at each unregister call. Costs a
    // walk over all registrations per call: turn it off for large runs.
    bool checkHeldTexts = true;
};

// A registration the host holds: its kind, id, text pointer and the copy
// of the text taken when it was made.
struct HeldRegistration {
    HostCallKind kind;
    int32_t id;
    const char* pointer;
    std::string text;
    TriggerCommandHandler handler;  // commands only
};

class TestHost {
public:
    explicit TestHost(TestHostConfig config = {});
    // Frees the library (without calling UnloadPlugin).
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Replaces the configuration, also between calls; the counts of
    // registrations made so far (for the refusals) are kept.
    void Configure(TestHostConfig config);

    // Loads Lumbrel.dll from the test program's folder and finds its two
    // exports. An empty result means success, otherwise it says what failed.
    std::string Load();

    // InitPlugin with the host's lookup, or with the lookup given.
    const char* Init();
    const char* InitWith(HostLookup lookup);
    void Unload();

    // Calls the handler registered with commandId as the host would, for a
    // command from clientId. False when no command has that id.
    bool Issue(int32_t commandId, int32_t clientId, uint8_t privateFlag, int32_t ignored1 = 0, int32_t ignored2 = 0);
    // Calls the handler of the first command registered, with any id
    // (also one the host never handed out).
    bool IssueThroughFirstHandler(int32_t commandId, int32_t clientId, uint8_t privateFlag);

    // Snapshots, taken under the lock.
    std::vector<HostCall> Calls() const;
    std::vector<HostCall> CallsOf(HostCallKind kind) const;
    std::vector<std::string> Lookups() const;
    std::vector<std::string> UncalledFunctionsCalled() const;
    std::vector<HeldRegistration> Held() const;
    void ClearCalls();
    void ClearLookups();

    // The id the host handed out for the command word, -1 when none was.
    int32_t CommandIdOf(std::string_view word) const;

    HMODULE Module() const { return module_; }

    // The functions the plug-in calls land here.
    void* LookUp(const char* name);
    int32_t Register(HostCallKind kind, const char* text, const char* language, int32_t number,
                     TriggerCommandHandler handler);
    void Unregister(HostCallKind kind, int32_t id);
    uint32_t NickFromId(int32_t clientId, char* nick);
    void Send(int32_t clientId, const char* data, int32_t length);
    void UncalledFunctionCalled(const char* name);

private:
    bool HeldTextsIntactLocked() const;

    TestHostConfig config_;
    HMODULE module_ = nullptr;
    InitPluginFunction init_ = nullptr;
    UnloadPluginFunction unload_ = nullptr;

    mutable std::mutex mutex_;
    std::vector<HostCall> calls_;
    std::vector<std::string> lookups_;
    std::vector<std::string> uncalled_;
    std::multimap<int32_t, HeldRegistration> held_;  // an id may be handed out twice
    std::map<HostCallKind, int> registrationCounts_;
    int32_t nextId_ = 0;  // ids from 0 up, unique across kinds
    TriggerCommandHandler firstHandler_ = nullptr;
};

// The host's lookup, answering from the TestHost that exists.
void* __stdcall TestHostLookup(const char* name);

// Makes .\Plugins and .\Plugins\Lumbrels in the current directory.
bool MakeTriggerFolder();

// Writes a trigger file with the trigger file module.
bool WriteTrigger(const std::string& path, std::string_view name, std::string_view description, std::string_view title,
                  std::string_view body);

// The raw bytes of a trigger file: each field padded with NULs to 256 bytes
// (a text of 256 bytes fills its field with no NUL), then the body.
std::string RawTrigger(std::string_view name, std::string_view description, std::string_view title,
                       std::string_view body);

// One line per call, texts in brackets with TAB, CR, LF and other control
// bytes written as \t, \r, \n and \xNN, for whole-sequence checks:
//   RegisterCommand [rules] = 0
//   RegisterHelpString [EN] [!rules\t\t\t-\tabout] 0 = 1
//   UnregisterCommand 0            (" unknown" / " texts-changed" appended
//                                   when the host saw something wrong)
//   ClientNickFromId 0 = [Bot]     ("= none" when the host had no nick)
//   SendTo 7 [<Bot> hi|] 8
std::string Describe(const std::vector<HostCall>& calls);

// The calls made while loading the trigger registered under word: from its
// RegisterCommand up to the next RegisterCommand or unregister of another
// trigger. Empty when no command of that word was offered.
std::vector<HostCall> LoadCallsOf(const std::vector<HostCall>& calls, std::string_view word);
