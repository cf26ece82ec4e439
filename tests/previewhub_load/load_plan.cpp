/*
 * Turns one start value into triggers and client plans, and builds the texts both sides of a
 * connection should carry. Triggers, each wave's trigger order and each client draw from
 * generators of their own part number, so one client's draws do not shift another's. Within a
 * generator the order of the draws matters: adding, removing or moving a Roll changes what a known
 * start value yields. Command lines and expected replies are built from the same names and bodies,
 * so a client can compare replies byte for byte.
 */
#include "load_plan.h"

#include "reliability_run.h"

#include <algorithm>
#include <numeric>

namespace {

// Draws from 0 to below - 1, both included, so below must be at least 1.
int Roll(std::mt19937& random, int below)
{
    return std::uniform_int_distribution<int>(0, below - 1)(random);
}

std::size_t BodyLength(std::mt19937& random)
{
    // 80 in 100 are 0 to 599 bytes, 15 are 600 to 3999, and 5 are 8000 to 39999.
    int kind = Roll(random, 100);
    if (kind < 80)
        return static_cast<std::size_t>(Roll(random, 600));
    if (kind < 95)
        return 600 + static_cast<std::size_t>(Roll(random, 3400));
    return 8000 + static_cast<std::size_t>(Roll(random, 32000));
}

// Mostly plain text, with what a body may carry unchanged: "|", "$", line
// breaks and bytes of the upper half. Never NUL, which ends a body.
std::string Filler(std::mt19937& random, std::size_t length)
{
    static constexpr char plain[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,";
    std::string text;
    // One byte more than asked, because a CR LF drawn at length - 1 takes the text one past it.
    text.reserve(length + 1);
    while (text.size() < length) {
        int kind = Roll(random, 200);
        if (kind == 0)
            text += '|';
        else if (kind == 1)
            text += '$';
        else if (kind == 2)
            text += "\r\n";
        else if (kind < 6)
            text += static_cast<char>(0x80 + Roll(random, 0x80));
        else
            text += plain[Roll(random, sizeof plain - 1)];
    }
    return text;
}

const char* LoginDropName(LoginDrop drop)
{
    switch (drop) {
    case LoginDrop::None:
        return "logs in";
    case LoginDrop::AfterConnect:
        return "drops after connecting";
    case LoginDrop::HalfKey:
        return "drops in the middle of $Key";
    case LoginDrop::HalfNick:
        return "drops in the middle of $ValidateNick";
    case LoginDrop::AfterHello:
        return "drops after $Hello";
    case LoginDrop::HalfMyInfo:
        return "drops in the middle of $MyINFO";
    case LoginDrop::WrongKey:
        return "sends a wrong $Key";
    }
    return "?";
}

const char* DepartureName(Departure departure)
{
    switch (departure) {
    case Departure::Quit:
        return "$Quit";
    case Departure::Close:
        return "close";
    case Departure::Reset:
        return "reset";
    }
    return "?";
}

}  // namespace

std::vector<LoadTrigger> MakeLoadTriggers(uint32_t rngValue, std::size_t count)
{
    // Part 0 belongs to the triggers alone; even wave 0 starts its clients at part 1.
    std::mt19937 random = PartGenerator(rngValue, 0);
    std::vector<LoadTrigger> triggers(count);
    for (std::size_t i = 0; i < count; ++i) {
        LoadTrigger& trigger = triggers[i];
        trigger.name = LoadTriggerName(i);
        if (Roll(random, 4) == 0)
            trigger.title = "Load " + std::to_string(i);
        trigger.body = "reply of !" + trigger.name + ": " + Filler(random, BodyLength(random));
    }
    return triggers;
}

std::vector<ClientPlan> MakeWavePlan(uint32_t rngValue, int wave, int clients, int commandsPerClient,
                                     std::size_t triggerCount)
{
    // Each wave has 100000 part numbers: client 3 of wave 2 gets 200004, and the wave's shuffle
    // gets 299999. The parts stay distinct while a wave has fewer than 99999 clients.
    const uint32_t wavePart = static_cast<uint32_t>(wave) * 100000u;
    std::mt19937 waveRandom = PartGenerator(rngValue, wavePart + 99999u);
    std::vector<std::size_t> order(triggerCount);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::shuffle(order.begin(), order.end(), waveRandom);

    std::vector<ClientPlan> plans(static_cast<std::size_t>(clients));
    for (int c = 0; c < clients; ++c) {
        std::mt19937 random = PartGenerator(rngValue, wavePart + static_cast<uint32_t>(c) + 1);
        ClientPlan& plan = plans[static_cast<std::size_t>(c)];
        plan.nick = Concat({"w", std::to_string(wave), "c", std::to_string(c)});
        // Its own run of triggers in the wave's order.
        const std::size_t* own = order.data() + static_cast<std::size_t>(c * commandsPerClient);
        // Of a hundred clients 70 issue all their commands, 15 drop in the
        // middle of a message and 15 during their login.
        const int kind = Roll(random, 100);
        int whole = commandsPerClient;
        if (kind >= 85) {
            // Gives 1 to 6, AfterConnect to WrongKey. This relies on None being first in the enum,
            // and the 6 must follow any change to its values.
            plan.loginDrop = static_cast<LoginDrop>(1 + Roll(random, 6));
            plan.dropsDuringCommands = Roll(random, 2) == 0;
            whole = 0;
        } else if (kind >= 70) {
            // At most commandsPerClient - 1 whole commands, which leaves own[whole] inside this
            // client's run: with 5 commands and whole = 2, it sends own[0] and own[1], then cuts
            // own[2] short. commandsPerClient must be at least 1 here.
            whole = Roll(random, commandsPerClient);
            std::string line = CommandLine(plan.nick, LoadTriggerName(own[whole]), Roll(random, 2) == 0);
            // Keeps between 1 byte and all but the last, so the closing "|" is never sent: of the
            // 14 bytes of "<w0c1> !load7|", 1 to 13 remain.
            plan.unfinished =
                line.substr(0, 1 + static_cast<std::size_t>(Roll(random, static_cast<int>(line.size()) - 1)));
            plan.readsReplies = Roll(random, 2) == 0;
        }
        for (int k = 0; k < whole; ++k)
            plan.commands.push_back({own[k], Roll(random, 2) == 0});
        if (Roll(random, 2) == 0)
            plan.pieceSize = 1 + static_cast<std::size_t>(Roll(random, 40));
        // One that drops closes or resets; one that stays to the end may also quit.
        const bool dropping = plan.loginDrop != LoginDrop::None || !plan.unfinished.empty();
        // Departure's order matters: 1 + Roll(random, 2) can give Close or Reset but not Quit,
        // which is 0.
        plan.departure = static_cast<Departure>(dropping ? 1 + Roll(random, 2) : Roll(random, 3));
    }
    return plans;
}

std::string LoadTriggerName(std::size_t number)
{
    return "load" + std::to_string(number);
}

std::string CommandLine(std::string_view nick, std::string_view triggerName, bool privately)
{
    // The private form wraps the whole chat line, as in "$To: Bot From: w0c1 $<w0c1> !load7|", so
    // both forms end in the same "|".
    std::string chat = Concat({"<", nick, "> !", triggerName, "|"});
    return privately ? Concat({"$To: Bot From: ", nick, " $", chat}) : chat;
}

std::string ExpectedReply(std::string_view nick, const LoadTrigger& trigger, bool privately, std::string_view bot)
{
    // The body goes in unchanged and may hold "|" itself, so the first "|" received need not be
    // the end of the reply.
    std::string chat = Concat({"<", bot, "> ", trigger.body, "|"});
    return privately ? Concat({"$To: ", nick, " From: ", bot, " $", chat}) : chat;
}

std::string Concat(std::initializer_list<std::string_view> parts)
{
    // Copies the parts, so they need to live only until the call returns; callers may pass
    // temporaries such as std::to_string results.
    std::string text;
    for (std::string_view part : parts)
        text += part;
    return text;
}

std::string DescribePlan(const ClientPlan& plan, const std::vector<LoadTrigger>& triggers)
{
    // Reads for instance "w0c1 logs in; sends !load7 (private), in one send; leaves by close". The
    // triggers must be the list the plan was made for, since commands hold only indexes into it.
    std::string text = plan.nick + " " + LoginDropName(plan.loginDrop);
    if (plan.dropsDuringCommands)
        text += " while the others issue commands";
    if (plan.loginDrop == LoginDrop::None) {
        text += "; sends";
        for (const LoadCommand& command : plan.commands)
            text += " !" + triggers[command.trigger].name + (command.privately ? " (private)" : " (main chat)") + ",";
        if (plan.commands.empty())
            text += " no whole command,";
        if (!plan.unfinished.empty())
            text += " then the unfinished \"" + plan.unfinished + "\"";
        text += plan.pieceSize == 0 ? " in one send" : " in sends of " + std::to_string(plan.pieceSize) + " bytes";
        if (!plan.readsReplies)
            text += " without reading the replies";
    }
    return text + "; leaves by " + DepartureName(plan.departure);
}
