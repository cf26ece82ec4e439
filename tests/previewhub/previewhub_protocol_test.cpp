// The hub's NMDC handling, through real sockets against the hub process
// with the test plug-in loaded.
#include "hub_fixture.h"
#include "lock_key.h"

#include <functional>
#include <memory>

namespace {

using PreviewHubLogin = RunningHub;

// Drives the login by hand instead of through LogIn, because each stage has to be looked at before
// the next message is sent: lock, then key and nick, then the nick list, then $MyINFO, which
// brings the menu entries.
TEST_F(PreviewHubLogin, GivesHelloThenTheNickListWithTheBotThenMenuEntriesAfterMyInfo)
{
    RawClient alice;
    ASSERT_TRUE(Connect(alice, port));
    ASSERT_FALSE(ReceivedLock(alice, 5000).empty()) << alice.received;
    EXPECT_TRUE(alice.received.starts_with("$Lock EXTENDEDPROTOCOL")) << alice.received;
    ASSERT_TRUE(SendKeyAndNick(alice, "alice")) << alice.received;

    ASSERT_TRUE(SendBytes(alice, "$Version 1,0091|$GetNickList|"));
    // Waiting for $OpList sets the point in time for the checks below: they search what has
    // arrived by then, so the nick list and the bot's $MyINFO must not come later than the
    // operator list.
    ASSERT_TRUE(ReceiveUntil(alice, "$OpList Bot$$|", 5000)) << alice.received;
    EXPECT_NE(alice.received.find("$NickList Bot$$alice$$|"), std::string::npos) << alice.received;
    EXPECT_NE(alice.received.find("$MyINFO $ALL Bot "), std::string::npos) << "the bot's own $MyINFO";
    EXPECT_EQ(alice.received.find("$UserCommand"), std::string::npos) << "not before $MyINFO: " << alice.received;

    ASSERT_TRUE(SendBytes(alice, MyInfoOf("alice")));
    // "&#124;" is the escaped form of "|". A bare "|" ends an NMDC message, so the one inside the
    // menu command must stay escaped, and the last character here is the real end.
    ASSERT_TRUE(ReceiveUntil(alice, "$UserCommand 1 1 Ping$<%[mynick]> !ping&#124;|", 5000)) << alice.received;
    EXPECT_EQ(alice.received.find("Gone"), std::string::npos) << "an unregistered entry was sent: " << alice.received;
    EXPECT_TRUE(WaitForLog(hub, "login: alice (client 1) from 127.0.0.1:", 5000)) << HubLogText(hub);

    // A second client shows both directions: bob finds alice in his list and gets her $MyINFO, and
    // alice hears of bob without asking. The exact list string also fixes the order Bot, alice,
    // bob.
    RawClient bob;
    ASSERT_TRUE(LogIn(bob, port, "bob"));
    EXPECT_NE(bob.received.find("$NickList Bot$$alice$$bob$$|"), std::string::npos) << bob.received;
    EXPECT_NE(bob.received.find(MyInfoOf("alice")), std::string::npos) << "others' $MyINFO in the list";
    EXPECT_TRUE(ReceiveUntil(alice, MyInfoOf("bob"), 5000)) << "the newcomer's $MyINFO: " << alice.received;
}

TEST_F(PreviewHubLogin, WrongOrMissingKeyIsRefusedAndTheConnectionClosed)
{
    struct Case {
        const char* what;
        // A function and not a fixed string, because the right key depends on the lock, which is
        // known only after the case has connected.
        std::function<std::string(const std::string& rightKey)> messages;
    };
    // With a right key K, "one byte more" sends "$Key Kx|" ahead of the nick. The last case adds
    // nothing, so "$ValidateNick eve|" is the first message the hub sees.
    const Case cases[] = {
        {"the key of another lock", [](const std::string&) { return "$Key " + KeyFromLock(MakeLock(12345)) + "|"; }},
        {"an empty key", [](const std::string&) { return std::string("$Key |"); }},
        {"one byte more", [](const std::string& key) { return "$Key " + key + "x|"; }},
        {"one byte short", [](const std::string& key) { return "$Key " + key.substr(0, key.size() - 1) + "|"; }},
        {"no $Key before the nick", [](const std::string&) { return std::string(); }},
    };
    for (const Case& c : cases) {
        RawClient eve;
        ASSERT_TRUE(Connect(eve, port)) << c.what;
        std::string lock = ReceivedLock(eve, 5000);
        ASSERT_FALSE(lock.empty()) << c.what;
        // Key and nick go out in one write, so the nick request is already on its way when the key
        // is judged. The missing $Hello below shows that it was not granted.
        ASSERT_TRUE(SendBytes(eve, c.messages(KeyFromLock(lock)) + "$ValidateNick eve|")) << c.what;
        EXPECT_TRUE(WaitUntilClosed(eve, 8000)) << c.what << ": " << eve.received;
        EXPECT_EQ(eve.received.find("$Hello"), std::string::npos) << c.what << ": " << eve.received;
        // The refused client must also be told why, in a chat line from the bot, before the
        // connection ends.
        EXPECT_NE(eve.received.find("<Bot> "), std::string::npos) << c.what << ": no explanation: " << eve.received;
    }
    // The same nick as in the five refused attempts, so this login also proves that none of them
    // left "eve" taken.
    RawClient eve;
    EXPECT_TRUE(LogIn(eve, port, "eve")) << "the right key still works: " << eve.received;
    std::string log = HubLogText(hub);
    EXPECT_NE(log.find("wrong $Key"), std::string::npos) << log;
    EXPECT_NE(log.find("$ValidateNick before $Key"), std::string::npos) << log;
}

TEST_F(PreviewHubLogin, TakenOrInvalidNickIsDeniedAndTheConnectionClosed)
{
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    // The first four are taken, by alice or by the bot, and the variants show that letter case
    // makes no difference. The others are invalid: empty, with a blank, "$", angle brackets or a
    // tab, or one byte over the longest nick of 43 bytes.
    const std::string refused[] = {
        "alice", "ALICE", "Bot", "bOT", "", "two words", "dollar$sign", "<angle>", std::string(44, 'n'), "tab\tnick"};
    for (const std::string& nick : refused) {
        RawClient other;
        ASSERT_TRUE(Connect(other, port)) << nick;
        std::string lock = ReceivedLock(other, 5000);
        ASSERT_TRUE(SendBytes(other, "$Key " + KeyFromLock(lock) + "|$ValidateNick " + nick + "|")) << nick;
        // "$ValidateDenide" is the protocol's own spelling. The refused nick is repeated as sent,
        // so the empty one is answered with "$ValidateDenide |".
        EXPECT_TRUE(ReceiveUntil(other, "$ValidateDenide " + nick + "|", 5000)) << nick << ": " << other.received;
        EXPECT_TRUE(WaitUntilClosed(other, 8000)) << nick;
        EXPECT_EQ(other.received.find("$Hello"), std::string::npos) << nick << ": " << other.received;
    }
    RawClient longest;
    EXPECT_TRUE(LogIn(longest, port, std::string(43, 'n'))) << "43 bytes fit: " << longest.received;
    // The client gets the same $ValidateDenide for both kinds of refusal; the log is where a taken
    // nick and an invalid one are told apart.
    std::string log = HubLogText(hub);
    EXPECT_NE(log.find("nick \"ALICE\" is taken"), std::string::npos) << log;
    EXPECT_NE(log.find("invalid nick \"two words\""), std::string::npos) << log;
}

using PreviewHubDisconnect = RunningHub;

// Carol leaves at each login step while alice, logged in throughout, watches what the others are
// told. A second client then takes the same nick, which fails if the hub still holds it for the
// one that left.
TEST_F(PreviewHubDisconnect, AtAnyLoginStepLeavesTheHubServingAndTheNickFree)
{
    struct Step {
        const char* what;
        std::function<bool(RawClient&)> reach;
        // True from $Hello on, where the hub has accepted the nick. Before that the others have
        // not heard of carol, so a $Quit for her would be wrong.
        bool othersToldOfQuit;
    };
    const Step steps[] = {
        {"right after connecting", [&](RawClient& c) { return Connect(c, port); }, false},
        {"after the lock", [&](RawClient& c) { return Connect(c, port) && !ReceivedLock(c, 5000).empty(); }, false},
        {"after $Key",
         [&](RawClient& c) {
             // The && matters: the lock can be read only once Connect has succeeded. No nick is
             // sent in this step, so the hub cannot connect the drop with "carol".
             return Connect(c, port) && SendBytes(c, "$Key " + KeyFromLock(ReceivedLock(c, 5000)) + "|");
         },
         false},
        {"after $Hello", [&](RawClient& c) { return Connect(c, port) && SendKeyAndNick(c, "carol"); }, true},
        {"after the nick list",
         [&](RawClient& c) {
             // Stops short of $MyINFO: carol has her nick and the list but has not finished
             // logging in, and her leaving must still be announced.
             return Connect(c, port) && SendKeyAndNick(c, "carol") && SendBytes(c, "$GetNickList|") &&
                    ReceiveUntil(c, "$OpList", 5000);
         },
         true},
        {"logged in", [&](RawClient& c) { return LogIn(c, port, "carol"); }, true},
    };
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    // Each of the six steps runs twice, once with a plain close and once with a reset, which makes
    // twelve rounds on one hub.
    for (bool reset : {false, true}) {
        for (const Step& step : steps) {
            const std::string what = std::string(step.what) + (reset ? ", reset" : ", closed");
            // The nick is the same in each round, so alice's text already holds "$Quit carol|"
            // from earlier ones. Searches start from this mark to see this round alone.
            std::size_t seen = alice.received.size();
            {
                RawClient carol;
                ASSERT_TRUE(step.reach(carol)) << what << ": " << carol.received;
                Drop(carol, reset);
            }
            RawClient again;
            // The text "again" makes this $MyINFO differ from the one the dropped carol sent in
            // the "logged in" step; otherwise the search below could stop at the wrong one.
            EXPECT_TRUE(LogIn(again, port, "carol", "again")) << what << ": nick not free: " << again.received;
            // Whatever the drop made the hub tell alice came before the newcomer's $MyINFO.
            const std::string newcomer = MyInfoOf("carol", "again");
            ASSERT_TRUE(ReceiveUntil(alice, newcomer, 5000, seen)) << what;
            // Cuts out what alice got between the mark and the newcomer's $MyINFO. With the mark
            // at 1000 and the $MyINFO starting at 1040, these are the 40 bytes from 1000 on.
            std::string told = alice.received.substr(seen, alice.received.find(newcomer, seen) - seen);
            // Compares both ways: a missing $Quit fails where one is due, and so does a $Quit for
            // a client that had no nick yet.
            EXPECT_EQ(told.find("$Quit carol|") != std::string::npos, step.othersToldOfQuit) << what << ": " << told;
            Drop(again);
            // Starts at the newcomer's $MyINFO, past any $Quit for the first carol. Waiting here
            // also ends the round cleanly: the nick is free again, and this $Quit cannot land in
            // the next round's slice.
            EXPECT_TRUE(ReceiveUntil(alice, "$Quit carol|", 5000, seen + told.size())) << what;
        }
    }
    RawClient bob;
    EXPECT_TRUE(LogIn(bob, port, "bob")) << "still serving";
}

TEST_F(PreviewHubDisconnect, MidMessageForgetsTheHalfMessage)
{
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    // None of these has the closing "|", so the hub holds an unfinished message when the
    // connection drops. The flag says whether carol has to be logged in first.
    const std::pair<const char*, bool> halves[] = {
        {"$ValidateNi", false}, {"$MyINFO $ALL carol half an in", true}, {"<carol> half a li", true}};
    for (const auto& [half, loggedIn] : halves) {
        std::size_t seen = alice.received.size();
        {
            RawClient carol;
            bool reached =
                loggedIn ? LogIn(carol, port, "carol") : Connect(carol, port) && !ReceivedLock(carol, 5000).empty();
            ASSERT_TRUE(reached) << half;
            ASSERT_TRUE(SendBytes(carol, half));
            Drop(carol);
        }
        // A client dropped before login had no nick, so there is no $Quit to wait for. For the
        // others the wait also makes sure that "carol" is free for the next round.
        if (loggedIn) {
            EXPECT_TRUE(ReceiveUntil(alice, "$Quit carol|", 5000, seen)) << half;
        }
        // Something not arriving can be checked only after a later message has arrived. Alice's
        // own fence line is that message: a relayed half would have reached her ahead of it.
        Fence(alice, "alice", alice);
        EXPECT_EQ(alice.received.find("half", seen), std::string::npos) << half << ": " << alice.received.substr(seen);
    }
    EXPECT_TRUE(WaitForLog(hub, "closed before login: connection closed", 5000)) << HubLogText(hub);
}

TEST_F(PreviewHubDisconnect, OversizedMessageDropsItsSenderOnly)
{
    // As long as the bound by itself, so any prefix takes the message over it: "<carol> " adds 8
    // bytes, giving 4104 against 4096.
    const std::string filler(MAX_MESSAGE, 'x');
    struct Case {
        const char* what;
        bool loggedIn;
        std::vector<std::string> sends;
    };
    // The bound must hold whether or not the end has come, and for the sum of several sends: in
    // pieces, 8 + 2000 + 2000 is 4008 and still allowed, and the third piece makes it 6008.
    const Case cases[] = {
        {"unfinished", true, {"<carol> " + filler}},
        {"complete", true, {"<carol> " + filler + "|"}},
        {"in pieces", true, {"<carol> " + filler.substr(0, 2000), filler.substr(0, 2000), filler.substr(0, 2000)}},
        {"before login", false, {"$Supports " + filler}},
    };
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    for (const Case& c : cases) {
        std::size_t seen = alice.received.size();
        RawClient carol;
        bool reached =
            c.loggedIn ? LogIn(carol, port, "carol") : Connect(carol, port) && !ReceivedLock(carol, 5000).empty();
        ASSERT_TRUE(reached) << c.what;
        // The result is left unchecked because a send may fail here: the hub can close the
        // connection before the last piece is out.
        for (const std::string& bytes : c.sends)
            SendBytes(carol, bytes);
        EXPECT_TRUE(WaitUntilClosed(carol, 8000)) << c.what;
        EXPECT_NE(carol.received.find("over " + std::to_string(MAX_MESSAGE) + " bytes"), std::string::npos)
            << c.what << ": " << carol.received.substr(carol.received.size() > 300 ? carol.received.size() - 300 : 0);
        Fence(alice, "alice", alice);
        EXPECT_EQ(alice.received.find("xxxx", seen), std::string::npos) << c.what << ": relayed";
    }
    EXPECT_TRUE(WaitForLog(hub, "a message over 4096 bytes", 5000)) << HubLogText(hub);

    // A message of exactly the bound is fine.
    RawClient bob;
    ASSERT_TRUE(LogIn(bob, port, "bob"));
    // The 8 bytes of "<alice> " and the filler make exactly 4096. The closing "|" is the 4097th
    // byte and does not count towards the bound.
    const std::string longest = "<alice> " + filler.substr(0, MAX_MESSAGE - 8) + "|";
    ASSERT_EQ(longest.size(), MAX_MESSAGE + 1);
    ASSERT_TRUE(SendBytes(alice, longest));
    EXPECT_TRUE(ReceiveUntil(bob, longest, 5000)) << "a message of exactly the bound was not relayed";
}

using PreviewHubChat = RunningHub;

TEST_F(PreviewHubChat, ManyClientsAtOnceAllLogInAndHearEveryone)
{
    constexpr int COUNT = 100;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < COUNT; ++i) {
        // Held by pointer, so that a growing vector moves pointers and leaves the connected
        // clients where they are.
        clients.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(Connect(*clients.back(), port)) << "client " << i;
    }
    auto nick = [](int i) { return "user" + std::to_string(i); };
    // Every login in flight before any answer is awaited.
    for (int i = 0; i < COUNT; ++i) {
        std::string lock = ReceivedLock(*clients[i], 10000);
        ASSERT_FALSE(lock.empty()) << "client " << i;
        // The whole rest of the login goes out in one write, so the hub has to work through
        // messages that came before it answered the earlier ones.
        ASSERT_TRUE(SendBytes(*clients[i], "$Key " + KeyFromLock(lock) + "|$ValidateNick " + nick(i) +
                                               "|$Version 1,0091|$GetNickList|" + MyInfoOf(nick(i))));
    }
    // The menu entry follows $MyINFO, so it marks a finished login. All clients must get this far
    // before the first chat line, or a late one would miss it.
    for (int i = 0; i < COUNT; ++i)
        ASSERT_TRUE(ReceiveUntil(*clients[i], "$UserCommand 1 1 Ping", 10000)) << nick(i);
    for (int i = 0; i < COUNT; ++i)
        ASSERT_TRUE(SendBytes(*clients[i], "<" + nick(i) + "> hello from " + nick(i) + "|"));
    // 100 listeners times 100 speakers, 10000 lines in all, each client's own line included.
    for (int i = 0; i < COUNT; ++i)
        for (int j = 0; j < COUNT; ++j)
            ASSERT_TRUE(ReceiveUntil(*clients[i], "<" + nick(j) + "> hello from " + nick(j) + "|", 10000))
                << nick(i) << " did not hear " << nick(j);
}

TEST_F(PreviewHubChat, MainChatReachesEveryoneIncludingTheSpeakerAndNobodySpeaksForAnother)
{
    RawClient alice, bob;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    ASSERT_TRUE(LogIn(bob, port, "bob"));
    // The escapes, the single 8-bit bytes and the line break must come back byte for byte; the hub
    // may neither unescape nor convert them.
    ASSERT_TRUE(SendBytes(alice, "<alice> hello &#124; &#36; \xe9t\xe9\r\nsecond line|"));
    for (RawClient* c : {&alice, &bob})
        EXPECT_TRUE(ReceiveUntil(*c, "<alice> hello &#124; &#36; \xe9t\xe9\r\nsecond line|", 5000)) << c->received;

    std::size_t seen = bob.received.size();
    ASSERT_TRUE(SendBytes(alice, "<bob> I am bob|"));
    Fence(alice, "alice", bob);
    EXPECT_EQ(bob.received.find("I am bob", seen), std::string::npos) << bob.received.substr(seen);
}

TEST_F(PreviewHubChat, PrivateMessagesReachOnlyTheirTargetUnchanged)
{
    RawClient alice, bob, carol;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    ASSERT_TRUE(LogIn(bob, port, "bob"));
    ASSERT_TRUE(LogIn(carol, port, "carol"));
    const std::string pm = "$To: bob From: alice $<alice> psst &#124; \xe9|";
    std::size_t aliceSeen = alice.received.size(), carolSeen = carol.received.size();
    ASSERT_TRUE(SendBytes(alice, pm));
    EXPECT_TRUE(ReceiveUntil(bob, pm, 5000)) << bob.received;
    // Two messages in one write: one names a sender other than alice, the other a target who is
    // not there. Neither may disturb the connection, since alice's fences follow on it.
    ASSERT_TRUE(SendBytes(alice, "$To: bob From: carol $<carol> forged|$To: nobody From: alice $<alice> lost|"));
    // One fence for each receiver, because what has arrived on bob's connection says nothing about
    // carol's.
    Fence(alice, "alice", bob);
    Fence(alice, "alice", carol);
    EXPECT_EQ(bob.received.find("forged"), std::string::npos) << bob.received;
    EXPECT_EQ(carol.received.find("psst", carolSeen), std::string::npos) << carol.received.substr(carolSeen);
    EXPECT_EQ(alice.received.find("psst", aliceSeen), std::string::npos) << "a PM is not echoed";
}

TEST_F(PreviewHubChat, MyInfoChangesAreRelayedAndQuitIsAnnounced)
{
    RawClient alice, bob;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    ASSERT_TRUE(LogIn(bob, port, "bob"));
    ASSERT_TRUE(SendBytes(bob, MyInfoOf("bob", "now away")));
    EXPECT_TRUE(ReceiveUntil(alice, MyInfoOf("bob", "now away"), 5000)) << alice.received;
    // Checked while bob is still connected: a forged $MyINFO held for its
    // pace interval would be relayed once it is over, were bob still there.
    ASSERT_TRUE(SendBytes(bob, MyInfoOf("alice", "forged")));
    Fence(bob, "bob", alice);
    EXPECT_EQ(alice.received.find("forged"), std::string::npos) << alice.received;
    ASSERT_TRUE(SendBytes(bob, "$Quit bob|"));
    EXPECT_TRUE(ReceiveUntil(alice, "$Quit bob|", 5000)) << alice.received;
    EXPECT_TRUE(WaitUntilClosed(bob, 5000));
    EXPECT_EQ(alice.received.find("forged"), std::string::npos) << alice.received;
    // Clients are numbered in the order they connect: alice is 1, bob is 2. The reason "quit" sets
    // his own $Quit apart from a lost connection.
    EXPECT_TRUE(WaitForLog(hub, "logout: bob (client 2): quit", 5000)) << HubLogText(hub);
}

using PreviewHubCommands = RunningHub;

TEST_F(PreviewHubCommands, FireOnlyAsTheExactFirstWordAndAreNotRelayed)
{
    RawClient alice, bob;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    ASSERT_TRUE(LogIn(bob, port, "bob"));
    struct Case {
        std::string sent;   // by alice
        std::string reply;  // what alice gets instead of her line relayed; empty: relayed
    };
    const std::string publicPong = " private=0|";
    // Clears the tail of bob's login out of alice's connection. The loop expects the reply to be
    // the very first thing after its mark, so a late $MyINFO of bob would fail the first case.
    Fence(bob, "bob", alice);
    // A blank or a line break ends the command word, and letter case counts. An unknown command is
    // relayed as plain chat in the main room, but sent to the bot it gets a hint, as there is
    // nobody to relay it to.
    const Case cases[] = {
        {"<alice> !ping", "<Bot> pong command="},
        {"<alice> !ping and the rest", "<Bot> pong command="},
        {"<alice> !ping\r\nsecond line", "<Bot> pong command="},
        {"$To: Bot From: alice $<alice> !ping", "$To: alice From: Bot $<Bot> pong command="},
        {"$To: bot From: alice $<alice> !ping now", "$To: alice From: Bot $<Bot> pong command="},
        {"<alice> !whoami", "<Bot> you are alice|"},
        {"$To: Bot From: alice $<alice> !pingx", "$To: alice From: Bot $<Bot> Commands start with"},
        {"$To: Bot From: alice $<alice> hello", "$To: alice From: Bot $<Bot> Commands start with"},
        {"<alice> !pingx", ""},
        {"<alice> !PING", ""},
        {"<alice> ping", ""},
        {"<alice> say !ping", ""},
        {"<alice> !gone", ""},
        {"<alice> !", ""},
    };
    for (const Case& c : cases) {
        std::size_t aliceSeen = alice.received.size(), bobSeen = bob.received.size();
        ASSERT_TRUE(SendBytes(alice, c.sent + "|"));
        Fence(alice, "alice", bob);
        // Bob's copy of the fence says nothing about alice's own connection, so hers is awaited
        // too before her text is cut.
        ASSERT_TRUE(ReceiveUntil(alice, "> fence ", 5000, aliceSeen));
        std::string toAlice = alice.received.substr(aliceSeen);
        std::string toBob = bob.received.substr(bobSeen);
        if (c.reply.empty()) {
            EXPECT_NE(toBob.find(c.sent + "|"), std::string::npos) << c.sent << " not relayed: " << toBob;
            EXPECT_NE(toAlice.find(c.sent + "|"), std::string::npos) << c.sent << " not echoed: " << toAlice;
        } else {
            EXPECT_TRUE(toAlice.starts_with(c.reply)) << c.sent << ": " << toAlice;
            // Looks for the line from its "!" on, for example "!ping and the rest", so that it is
            // found under any sender prefix. A line without "!" is searched for whole.
            EXPECT_EQ(toBob.find(c.sent.substr(c.sent.find('!') == std::string::npos ? 0 : c.sent.find('!'))),
                      std::string::npos)
                << c.sent << " relayed: " << toBob;
            EXPECT_EQ(toBob.find("<Bot>"), std::string::npos) << c.sent << ": reply went to bob too: " << toBob;
        }
    }
    // The flag tells the two kinds apart.
    EXPECT_NE(alice.received.find("<Bot> pong command="), std::string::npos);
    EXPECT_NE(alice.received.find(" private=1|"), std::string::npos) << alice.received;
    EXPECT_NE(alice.received.find(publicPong), std::string::npos) << alice.received;
    EXPECT_TRUE(WaitForLog(hub, "alice ran !ping in a private message: command ", 5000)) << HubLogText(hub);
    EXPECT_TRUE(WaitForLog(hub, "alice ran !whoami in main chat: command ", 5000)) << HubLogText(hub);
}

TEST_F(PreviewHubCommands, HelpAnswersWithTheRegisteredHelpLines)
{
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    // The help text is expected with its escapes intact: a bare "|" inside it would cut the
    // message short.
    const std::string lines =
        "Commands:\r\n!ping\t\t\t-\tAnswers pong &#124; with &#36; signs\r\n!whoami\t\t\t-\tYour nick|";
    // Words after the command are ignored: "!help me" gives the same list as "!help".
    ASSERT_TRUE(SendBytes(alice, "<alice> !help me|"));
    EXPECT_TRUE(ReceiveUntil(alice, "<Bot> " + lines, 5000)) << alice.received;
    ASSERT_TRUE(SendBytes(alice, "$To: Bot From: alice $<alice> !help|"));
    EXPECT_TRUE(ReceiveUntil(alice, "$To: alice From: Bot $<Bot> " + lines, 5000)) << alice.received;
    EXPECT_EQ(alice.received.find("!gone"), std::string::npos) << "an unregistered help line: " << alice.received;
    // The count covers the registered lines, !ping and !whoami; the heading "Commands:" is not one
    // of them.
    EXPECT_TRUE(WaitForLog(hub, "alice ran !help in main chat: 2 help line(s)", 5000)) << HubLogText(hub);
}

TEST_F(PreviewHubCommands, LongReplyArrivesWholeAndItsSizeIsLogged)
{
    RawClient alice;
    ASSERT_TRUE(LogIn(alice, port, "alice"));
    std::size_t seen = alice.received.size();
    ASSERT_TRUE(SendBytes(alice, "<alice> !big|"));
    // 6 bytes of "<Bot> ", 300000 of text and the closing "|" make the 300007 bytes the log must
    // report. Searching for it as one string also proves that nothing was put in between.
    const std::string reply = "<Bot> " + std::string(300000, 'x') + "|";
    ASSERT_TRUE(ReceiveUntil(alice, reply, 10000, seen)) << alice.received.size() - seen << " bytes arrived";
    EXPECT_TRUE(WaitForLog(hub, "reply 300007 bytes in 1 message(s)", 5000)) << HubLogText(hub);
}

}  // namespace
