/*
 * Times how long a burst of chat lines takes to reach a set of clients, through the hub and
 * through two plain relay programs that serve as floors. For one client count, BenchSize starts
 * all three servers, connects the same number of clients to each and lets RunInterleaved alternate
 * the broadcasts. Those connections stay open from one broadcast to the next, so each broadcast
 * must first empty its sockets. A broadcast counts only if every client, the sender included,
 * receives exactly the bytes that were sent. Each client count adds two rows, one for each floor.
 */
#include "broadcast_bench.h"

#include "hub_process.h"
#include "raw_client.h"
#include "scratch_directory.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The goals: at least 0.9 of the 16 KiB floor's rate, so at most 1 / 0.9
// of its time, and at most 1.25 times the draining floor's time.
constexpr double GOAL = 1 / 0.9;
// With a floor of 2.0 s, ours may take up to 2.5 s here, but about 2.22 s under GOAL.
constexpr double DRAINING_GOAL = 1.25;

enum class Server {
    Floor,          // reads 16 KiB from a sender, then sends to everyone
    DrainingFloor,  // reads all that waits, then sends once to everyone
    Hub,
};
// Reader r serves clients r, r + 4, r + 8 and so on, so no two threads share a socket or a
// counter.
constexpr int READER_THREADS = 4;
constexpr unsigned BROADCAST_TIMEOUT_MS = 300000;

// A line of a fixed size, numbered.
std::string ChatLine(int number)
{
    // The six-digit field keeps the length the same for numbers up to 999999.
    char line[64];
    std::snprintf(line, sizeof line, "<chatter> broadcast line %06d of the benchmark ....|", number);
    return line;
}

// A server and its clients, connected once and timed broadcast after broadcast.
struct BroadcastSide {
    // The clients are declared after the server, so they are destroyed before it.
    HubProcess server;
    std::vector<std::unique_ptr<RawClient>> clients;  // the chatter last
    uint16_t port = 0;
};

std::string BesideThisProgram(const char* name)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    return folder.substr(0, folder.find_last_of('\\') + 1) + name;
}

// Starts one server and connects listeners + 1 clients. After a false return the side may be half
// filled, and its destructors do the rest.
bool StartSide(BroadcastSide& side, Server server, int listeners, const std::string& folder)
{
    const bool hub = server == Server::Hub;
    const char* other = std::getenv("PREVIEWHUB_UNDER_TEST");
    // Port 0 lets the system choose a free port, so three servers can run at once;
    // WaitForListeningPort finds out which one it is.
    std::vector<std::string> arguments = {"--plugin", BesideThisProgram("Lumbrel.dll"), "--port", "0"};
    // Up to 1000 clients come from this one machine, so the limit has to lie above that. A program
    // named by the environment variable is started without this option.
    if (other == nullptr || *other == '\0')
        arguments.insert(arguments.end(), {"--max-per-address", "1023"});
    bool started = false;
    if (server == Server::Floor)
        started = StartHubProgram(side.server, SELECT_FLOOR_EXE, {}, folder);
    else if (server == Server::DrainingFloor)
        started = StartHubProgram(side.server, SELECT_FLOOR_EXE, {"--drain"}, folder);
    else if (other != nullptr && *other != '\0')
        started = StartHubProgram(side.server, other, arguments, folder);
    else
        started = StartHub(side.server, arguments, folder);
    side.port = started ? WaitForListeningPort(side.server, 60000) : 0;
    if (side.port == 0) {
        std::fprintf(stderr, "the %s did not start:\n%s\n", hub ? "hub" : "floor", HubLogText(side.server).c_str());
        return false;
    }
    for (int i = 0; i <= listeners; ++i) {
        side.clients.push_back(std::make_unique<RawClient>());
        RawClient& client = *side.clients.back();
        const std::string nick = i == listeners ? std::string("chatter") : "listener" + std::to_string(i);
        // The floors relay bytes and know no login, so their clients merely connect.
        if (!(hub ? LogIn(client, side.port, nick) : Connect(client, side.port))) {
            std::fprintf(stderr, "client %d could not connect\n", i);
            return false;
        }
        // Switched after the login. DrainSome relies on it: on a blocking socket its last recv
        // would wait for more data instead of returning.
        u_long nonBlocking = 1;
        ioctlsocket(client.socket, FIONBIO, &nonBlocking);
    }
    return true;
}

// Reads whatever waits on a client's socket; how many bytes.
std::size_t DrainSome(RawClient& client)
{
    char buffer[65536];
    std::size_t total = 0;
    for (int got; (got = recv(client.socket, buffer, sizeof buffer, 0)) > 0;)
        total += static_cast<std::size_t>(got);
    return total;
}

// One broadcast of lines chat lines; its seconds, or -1.
double Broadcast(BroadcastSide& side, int lines)
{
    // What the logins left (nick lists, others' $MyINFO) is read first.
    Sleep(300);
    // Leftover bytes would be added to the received counts and fail the exact comparison at the
    // end.
    for (auto& client : side.clients)
        DrainSome(*client);
    std::string burst;
    for (int i = 0; i < lines; ++i)
        burst += ChatLine(i);
    const std::size_t expected = burst.size();
    std::vector<std::size_t> received(side.clients.size(), 0);
    // Atomic because several readers may finish a client at the same moment.
    std::atomic<int> unfinished{static_cast<int>(side.clients.size())};
    std::atomic<bool> timedOut{false};
    // Taken before the readers start and stopped after they are joined, so thread start-up is part
    // of the figure on both sides alike.
    const double start = Now();
    std::vector<std::thread> readers;
    for (int r = 0; r < READER_THREADS; ++r)
        readers.emplace_back([&, r] {
            const DWORD began = GetTickCount();
            for (bool left = true; left && !timedOut;) {
                left = false;
                // select overwrites the set with the sockets that are ready, so it is rebuilt on
                // each pass, without the clients that are done.
                fd_set readable;
                FD_ZERO(&readable);
                for (std::size_t i = static_cast<std::size_t>(r); i < side.clients.size(); i += READER_THREADS)
                    if (received[i] < expected) {
                        FD_SET(side.clients[i]->socket, &readable);
                        left = true;
                    }
                if (!left)
                    break;
                // The 50 ms limit brings a reader back to the timeout check even when nothing
                // arrives.
                timeval wait{0, 50 * 1000};
                select(0, &readable, nullptr, nullptr, &wait);
                for (std::size_t i = static_cast<std::size_t>(r); i < side.clients.size(); i += READER_THREADS)
                    if (received[i] < expected && FD_ISSET(side.clients[i]->socket, &readable)) {
                        received[i] += DrainSome(*side.clients[i]);
                        if (received[i] >= expected)
                            --unfinished;
                    }
                // The unsigned subtraction stays right when the tick count wraps around.
                if (GetTickCount() - began > BROADCAST_TIMEOUT_MS)
                    timedOut = true;
            }
        });
    RawClient& chatter = *side.clients.back();
    std::size_t sent = 0;
    // This thread sends while the readers already empty the sockets, the chatter's own among them.
    // A full send buffer makes send fail, and the loop yields and tries again.
    while (sent < burst.size() && !timedOut) {
        const int took = send(chatter.socket, burst.data() + sent, static_cast<int>(burst.size() - sent), 0);
        if (took > 0)
            sent += static_cast<std::size_t>(took);
        else
            Sleep(0);
    }
    for (std::thread& reader : readers)
        reader.join();
    const double seconds = Now() - start;
    // The counters are plain integers, read here only after the joins. Too many bytes fail as well
    // as too few.
    for (std::size_t i = 0; i < received.size(); ++i)
        if (received[i] != expected) {
            std::fprintf(stderr, "client %zu received %zu of %zu bytes\n", i, received[i], expected);
            return -1;
        }
    return unfinished == 0 ? seconds : -1;
}

bool BenchSize(int listeners, int lines, int repetitions, std::vector<BenchRow>& rows)
{
    // The hub's folder, with the plug-in's (empty) trigger folder.
    ScratchDirectory scratch;
    if (!scratch.Created() || !MakeDirectory("Plugins") || !MakeDirectory("Plugins\\Lumbrels"))
        return false;
    std::printf("# broadcast, %d listening clients ...\n", listeners);
    std::fflush(stdout);
    BroadcastSide floor;
    BroadcastSide draining;
    BroadcastSide ours;
    if (!StartSide(floor, Server::Floor, listeners, scratch.Path()) ||
        !StartSide(draining, Server::DrainingFloor, listeners, scratch.Path()) ||
        !StartSide(ours, Server::Hub, listeners, scratch.Path()))
        return false;
    const std::string scenario = "Broadcast: " + std::to_string(lines) + " chat lines of 50 bytes to " +
                                 std::to_string(listeners + 1) + " clients";
    BenchRow row;
    row.scenario = scenario + ", against the floor reading 16 KiB a pass";
    row.goal = GOAL;
    BenchRow drained;
    drained.scenario = scenario + ", against the floor reading all that waits";
    drained.goal = DRAINING_GOAL;
    // Makes a BenchStep that refers to the side and the figures, so both must outlive the run. The
    // warm-up is broadcast and checked but not kept.
    auto step = [&](BroadcastSide& side, std::vector<double>& figures) {
        return [&](bool record) {
            const double seconds = Broadcast(side, lines);
            if (seconds < 0)
                return false;
            if (record)
                figures.push_back(seconds);
            return true;
        };
    };
    // Ours runs against each floor separately: with 5 repetitions that is 12 broadcasts for the
    // hub and 6 for each floor, warm-ups included.
    const bool done = RunInterleaved(repetitions, step(floor, row.floor), step(ours, row.ours)) &&
                      RunInterleaved(repetitions, step(draining, drained.floor), step(ours, drained.ours));
    // Reached after a failed run too. The clients disconnect before their server is asked to stop.
    for (BroadcastSide* side : {&ours, &draining, &floor}) {
        side->clients.clear();
        StopHub(side->server, 30000);
    }
    if (!done)
        return false;
    rows.push_back(row);
    rows.push_back(drained);
    return true;
}

}  // namespace

bool BenchBroadcast(bool quick, std::vector<BenchRow>& rows)
{
    if (quick)
        return BenchSize(100, 1000, 2, rows);
    // Lines drop as clients grow, which keeps the deliveries between about half a million (5000 x
    // 101) and a million (1000 x 1000). The first size that fails ends the series, and rows
    // already added stay.
    return BenchSize(100, 5000, 5, rows) && BenchSize(300, 2000, 5, rows) && BenchSize(500, 2000, 5, rows) &&
           BenchSize(999, 1000, 5, rows);
}
