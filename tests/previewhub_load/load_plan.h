// What the clients of a load run do, drawn at random from one start value:
// which triggers each one issues and in which form, how it sends them, and
// where it drops its connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

struct LoadTrigger {
    std::string name;
    std::string title;  // empty: no menu entry
    std::string body;   // begins with the name, so no two are alike
};

// Where a client that drops during its login stops, or how it is refused.
enum class LoginDrop {
    None,          // logs in
    AfterConnect,  // before it has read the lock
    HalfKey,       // "$Key" without its end
    HalfNick,      // "$ValidateNick" without its end
    AfterHello,    // nick taken, no $MyINFO
    HalfMyInfo,    // "$MyINFO" without its end
    WrongKey,      // the hub refuses it and closes the connection
};

// How a client ends its connection. Under Wine a hub that is waiting in
// select() mostly sees a reset as an ordinary close.
enum class Departure { Quit, Close, Reset };

struct LoadCommand {
    std::size_t trigger;
    bool privately;
};

struct ClientPlan {
    std::string nick;
    LoginDrop loginDrop = LoginDrop::None;
    bool dropsDuringCommands = false;   // a login dropper that starts once the others issue commands
    std::vector<LoadCommand> commands;  // each sent whole
    std::string unfinished;             // a command line cut before its "|", sent after them; empty: none
    bool readsReplies = true;           // false: drops right after sending, without reading
    std::size_t pieceSize = 0;          // the commands' bytes in sends of this size; 0: one send
    Departure departure = Departure::Close;
};

// count triggers with distinct bodies of 0 to a few thousand bytes (some far
// longer), with "|", "$", CR LF and 8-bit bytes among them; some have a menu title.
std::vector<LoadTrigger> MakeLoadTriggers(uint32_t rngValue, std::size_t count);

// The clients of one wave. Across all the wave's commands each trigger is
// asked for once at most, so a reply that reaches the wrong client cannot
// look right there. Needs clients * commandsPerClient <= triggerCount.
std::vector<ClientPlan> MakeWavePlan(uint32_t rngValue, int wave, int clients, int commandsPerClient,
                                     std::size_t triggerCount);

// "load" and the trigger's number: its command word and its file's name.
std::string LoadTriggerName(std::size_t number);

// The line a client sends for a command, and the reply the plug-in sends back.
std::string CommandLine(std::string_view nick, std::string_view triggerName, bool privately);
std::string ExpectedReply(std::string_view nick, const LoadTrigger& trigger, bool privately, std::string_view bot);

// The parts one after the other.
std::string Concat(std::initializer_list<std::string_view> parts);

// One line naming everything the plan holds, for a failure message.
std::string DescribePlan(const ClientPlan& plan, const std::vector<LoadTrigger>& triggers);
