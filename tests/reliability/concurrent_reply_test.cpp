// Several threads call the command handler at once, many thousand times
// each, as a hub's network threads would: every reply is the one its call
// asks for, sent to its caller once, and none is lost.
#include "reliability_run.h"
#include "trigger_prediction.h"

#include "scratch_directory.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

namespace {

// Shared by the start barrier, the client id blocks and the result vectors, so the test scales
// from this one constant.
constexpr int THREADS = 8;
constexpr int TRIGGERS = 40;
const std::string SPEAKER = "Hub";

// Client ids that are a multiple of this have no nick: their private
// commands get no reply.
constexpr int32_t NICKLESS_EVERY = 7;

std::string Word(int n)
{
    std::string word = "c";
    return word.append(std::to_string(n));
}

// The resize both cuts and pads, giving lengths from 4 to 43. Client 45 gets "user45ttt" (length
// 9, padded with 'a' + 19), while client 40 is cut to "user". Nicks can therefore repeat, and
// replies are matched by client id instead.
std::string NickOf(int32_t clientId)
{
    // Up to the 43 bytes a nick may have.
    std::string nick = "user";
    nick.append(std::to_string(clientId));
    nick.resize(4 + clientId % 40, static_cast<char>('a' + clientId % 26));
    return nick;
}

// What one call asked for, and the reply it must get (none: empty).
struct Request {
    int32_t clientId;
    std::string reply;
    bool issued = true;  // the host had a handler for the command id
};

class ConcurrentReplies : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    // Index n ties the two vectors together: bodies[n] is the text stored under Word(n), and
    // ids[n] is the command id the host gave that word. The ids stay empty until the test has
    // loaded the plug-in.
    std::vector<std::string> bodies;
    std::vector<int32_t> ids;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(MakeTriggerFolder());
        // A fixed seed gives the same bodies in each run with the same library; the replayable
        // start value drives just the calls. Changing TRIGGERS changes the bodies too.
        std::mt19937 rng(TRIGGERS);
        // Trigger 0 has an empty body, the other multiples of 5 may reach 13000 bytes, and the
        // rest stop at 600.
        for (int n = 0; n < TRIGGERS; ++n) {
            // Lengths up to several reading pieces, with the characters a
            // reply must carry unchanged.
            std::size_t length = n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(1, n % 5 ? 600 : 13000)(rng);
            std::string body(length, '\0');
            // The literal holds 11 characters, so indexes 0 to 10 reach them all but not its
            // terminating zero.
            for (char& c : body)
                c = "ab|$\r\n<>\xe9\xff "[std::uniform_int_distribution<int>(0, 10)(rng)];
            bodies.push_back(body);
            std::string word = Word(n);
            ASSERT_TRUE(WriteTrigger("Plugins\\Lumbrels\\" + word + ".trig", word, "about", n % 2 ? "Menu" : "", body));
        }
    }
};

TEST_F(ConcurrentReplies, EveryCallGetsItsOwnReplyOnce)
{
    const uint32_t start = RandomStartValue("ConcurrentReplies");
    const int batches = Scaled(5, 50);
    const int callsPerThread = Scaled(4000, 8000);  // in each batch

    TestHostConfig config;
    config.checkHeldTexts = false;
    // Client 0 is the speaker that the predicted replies name; callers start at 1, so none of them
    // shares its id.
    config.nicks[0] = SPEAKER;
    for (int32_t clientId = 1; clientId <= THREADS * callsPerThread; ++clientId)
        if (clientId % NICKLESS_EVERY != 0)
            config.nicks[clientId] = NickOf(clientId);
    TestHost host(config);
    ASSERT_EQ(host.Load(), "");
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    for (int n = 0; n < TRIGGERS; ++n) {
        // Pushed in word order, which keeps ids[n] in step with bodies[n].
        ids.push_back(host.CommandIdOf(Word(n)));
        ASSERT_NE(ids.back(), NO_REGISTRATION) << "c" << n;
    }

    long long sent = 0;
    for (int batch = 0; batch < batches; ++batch) {
        SCOPED_TRACE(ReplayNote(start) + ", batch " + std::to_string(batch));
        // Client ids repeat from batch to batch, so replies left from the last batch would be
        // counted as second replies in this one.
        host.ClearCalls();
        // Sized before any thread starts and not resized after, so each thread can fill its own
        // element without a lock.
        std::vector<std::vector<Request>> requests(THREADS);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            // t is captured by value because the loop goes on changing it while the threads run.
            threads.emplace_back([&, t] {
                // The part number differs for each thread and batch: batch 2, thread 3 uses 2 * 8
                // + 3 = 19.
                std::mt19937 rng = PartGenerator(start, static_cast<uint32_t>(batch * THREADS + t));
                std::vector<Request>& mine = requests[t];
                mine.reserve(callsPerThread);
                // All threads start calling together.
                ready.fetch_add(1);
                while (ready.load() < THREADS)
                    std::this_thread::yield();
                for (int i = 0; i < callsPerThread; ++i) {
                    Request request;
                    // Each thread owns a block of ids. With 4000 calls, thread 0 uses 1 to 4000
                    // and thread 1 uses 4001 to 8000.
                    request.clientId = 1 + t * callsPerThread + i;
                    int pick = std::uniform_int_distribution<int>(0, 99)(rng);
                    // Just the value 1 is expected to mean private; 2 and 255 must be answered
                    // publicly, like 0. Listing 1 twice makes about two calls in five private.
                    const uint8_t flags[] = {0, 1, 1, 2, 255};
                    uint8_t privateFlag = flags[std::uniform_int_distribution<int>(0, 4)(rng)];
                    if (pick < 10) {
                        // An id the plug-in never registered: no reply.
                        const int32_t unknown[] = {NO_REGISTRATION, INT_MIN, INT_MAX, 100000 + i};
                        request.issued =
                            host.IssueThroughFirstHandler(unknown[pick % 4], request.clientId, privateFlag);
                    } else {
                        int trigger = std::uniform_int_distribution<int>(0, TRIGGERS - 1)(rng);
                        bool nick = request.clientId % NICKLESS_EVERY != 0;
                        // A private call from a client without a nick matches neither branch and
                        // leaves the reply empty, which means none is expected.
                        if (privateFlag != 1)
                            request.reply = PredictedPublicReply(SPEAKER, bodies[trigger]);
                        else if (nick)
                            request.reply = PredictedPrivateReply(NickOf(request.clientId), SPEAKER, bodies[trigger]);
                        // The result is stored, not asserted, because a fatal assertion here would
                        // leave just the lambda; the main thread checks it after the joins.
                        request.issued = host.Issue(ids[trigger], request.clientId, privateFlag);
                    }
                    mine.push_back(std::move(request));
                }
            });
        }
        // After the joins, the requests can be read without a lock.
        for (std::thread& thread : threads)
            thread.join();

        // The replies by client id; each caller's id is unique in a batch.
        std::vector<HostCall> replies = host.CallsOf(HostCallKind::SendTo);
        // One extra element lets a client id serve as its index. The pointers refer into replies,
        // which must stay unchanged while they are used.
        std::vector<const HostCall*> byClient(THREADS * callsPerThread + 1, nullptr);
        int failures = 0;
        for (const HostCall& reply : replies) {
            bool known = reply.number >= 1 && reply.number <= THREADS * callsPerThread;
            if (!known || byClient[reply.number]) {
                EXPECT_TRUE(known) << "a reply to client " << reply.number << ", which issued nothing";
                // Slot 0 is never filled, so a reply to an unknown client fails just the first
                // expectation.
                EXPECT_EQ(byClient[known ? reply.number : 0], nullptr) << "a second reply to client " << reply.number;
                if (++failures > 20)
                    FAIL() << "too many failures";
                continue;
            }
            byClient[reply.number] = &reply;
        }
        std::size_t expectedReplies = 0;
        for (const std::vector<Request>& mine : requests)
            for (const Request& request : mine) {
                ASSERT_TRUE(request.issued) << "client " << request.clientId;
                const HostCall* reply = byClient[request.clientId];
                // Adds 1 when a reply is expected and 0 otherwise.
                expectedReplies += !request.reply.empty();
                bool right = request.reply.empty() ? reply == nullptr
                                                   : reply && reply->text == request.reply &&
                                                         reply->length == static_cast<int32_t>(request.reply.size());
                if (!right) {
                    ADD_FAILURE() << "client " << request.clientId << ": expected "
                                  << (request.reply.empty() ? "no reply" : request.reply.substr(0, 80)) << ", got "
                                  << (reply ? Describe({*reply}).substr(0, 120) : "none");
                    // Continues the count from the loop above, so a broken batch stops at its 21st
                    // failure in total.
                    if (++failures > 20)
                        FAIL() << "too many failures";
                }
            }
        EXPECT_EQ(replies.size(), expectedReplies);
        sent += static_cast<long long>(replies.size());
        // The expectations above don't end the test by themselves; this keeps later batches from
        // repeating the same failures.
        if (HasFailure())
            return;
    }
    std::printf("[ ConcurrentReplies ] %d threads x %d calls: %lld replies checked\n", THREADS,
                batches * callsPerThread, sent);

    host.Unload();
    // Checked after unloading, when the plug-in must have nothing left with the host.
    EXPECT_TRUE(host.Held().empty());
    EXPECT_TRUE(host.UncalledFunctionsCalled().empty());
}

}  // namespace
