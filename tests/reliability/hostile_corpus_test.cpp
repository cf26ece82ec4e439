// Thousands of generated trigger files loaded through the real Lumbrel.dll:
// exactly the files that can be opened and hold the whole head are
// registered, each with the texts and the reply the reading rules predict,
// and unloading takes every registration back.
#include "hostile_corpus.h"
#include "reliability_run.h"
#include "trigger_prediction.h"

#include "scratch_directory.h"
#include "test_host.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

constexpr int32_t CALLER = 5;
// The literal is split because the B after \xa7 would be read as another hex digit. The name
// itself contains |, so the end of a reply cannot be found by looking for the first one.
const std::string SPEAKER = "Hub\xa7"
                            "Bot|$";
const std::string CALLER_NICK = std::string(40, 'c') + "\xff\x80\x01";  // 43 bytes, the most a nick has
const std::string FOLDER = "Plugins\\Lumbrels\\";
// Beyond this many, failures of one round are counted, not each printed.
constexpr int FAILURES_SHOWN = 20;

// A text for a failure message: control bytes as \xNN, long ones cut.
std::string Shortened(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    std::string shown = "[";
    for (char c : text.substr(0, 300)) {
        // As a signed char, a byte such as 0xe9 would compare below 0x20 and index hex with a
        // negative number.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            shown += c;
        } else {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 15];
        }
    }
    shown += "]";
    if (text.size() > 300)
        shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

// A holder with read or write access shuts the plug-in out even if it shares, because the plug-in
// itself opens without sharing. Files in sub-folders are not expected to load.
bool OpenableByThePlugin(const CorpusFile& file)
{
    return !file.inSubFolder && (file.holding == Holding::None || file.holding == Holding::AttributesOnly);
}

// The key under which a trigger's registrations and body are matched.
std::string Key(std::string_view word, std::string_view help, std::string_view userCommand, std::string_view body)
{
    // The NUL before each further part keeps neighbours apart: "ab" with "c" differs from "a" with
    // "bc". A missing menu entry is passed as an empty part, so the body still comes fourth.
    std::string key(word);
    for (std::string_view part : {help, userCommand, body}) {
        key += '\0';
        key += part;
    }
    return key;
}

// One trigger as the host saw it loaded: its calls in order.
struct LoadedTrigger {
    HostCall command;
    HostCall help;
    HostCall userCommand;  // kind SendTo when none was offered
    bool hasUserCommand = false;
};

// What is known about a registered trigger no file predicts: the file
// whose registrations it has, if one has them, and where the body differs.
std::string Unpredicted(const std::multimap<std::string, const CorpusFile*>& expected, const LoadedTrigger& trigger,
                        const std::string& body)
{
    std::string userCommand = trigger.hasUserCommand ? trigger.userCommand.text : "";
    // With an empty body the key ends in the NUL that precedes the body. It is therefore a prefix
    // of each key with the same registrations, and what follows it there is the predicted body.
    std::string registration = Key(trigger.command.text, trigger.help.text, userCommand, "");
    for (const auto& [key, file] : expected) {
        if (key.compare(0, registration.size(), registration) != 0)
            continue;
        std::string_view predicted = std::string_view(key).substr(registration.size());
        std::size_t differs = 0;
        // Ends at the first unequal byte, or at the shorter length when one body is the beginning
        // of the other.
        while (differs < body.size() && differs < predicted.size() && body[differs] == predicted[differs])
            ++differs;
        return file->path + " (" + file->what + "): body of " + std::to_string(body.size()) + " bytes, predicted " +
               std::to_string(predicted.size()) + ", first difference at byte " + std::to_string(differs) +
               "\n  got       " + Shortened(std::string_view(body).substr(differs)) + "\n  predicted " +
               Shortened(predicted.substr(differs));
    }
    return "registered, but no file predicts these registrations:\n" + Describe({trigger.command, trigger.help}) +
           (trigger.hasUserCommand ? "\n" + Describe({trigger.userCommand}) : "") + "\nbody " + Shortened(body);
}

class HostileCorpus : public ::testing::Test {
protected:
    void RunRound(uint32_t start, int round);
    // Counts each failure but prints the first 20; RunRound adds one line for the rest, so 27
    // failures give 20 messages and "7 further failures".
    void ReportFailure(const std::string& message)
    {
        if (++failures_ <= FAILURES_SHOWN)
            ADD_FAILURE() << message;
    }
    int failures_ = 0;
};

void HostileCorpus::RunRound(uint32_t start, int round)
{
    std::mt19937 rng = PartGenerator(start, round);
    Corpus corpus = MakeCorpus(rng, round, Scaled(1500, 4000), Scaled(4, 12));

    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    // Declared after scratch, so that an early return from a failed ASSERT closes these handles
    // before scratch is destroyed.
    std::vector<UniqueHandle> holders;
    ASSERT_EQ(LayOutCorpus(corpus, FOLDER, holders), "");

    // A multimap, since two files can predict the same texts, for example two with empty fields
    // and an empty body; each then needs a registration of its own. The pointers stay valid
    // because corpus is not changed after this.
    std::multimap<std::string, const CorpusFile*> expected;
    for (const CorpusFile& file : corpus.files) {
        std::optional<PredictedTrigger> predicted = PredictTrigger(file.bytes);
        if (predicted && OpenableByThePlugin(file))
            expected.emplace(Key(predicted->word, predicted->helpText, predicted->userCommandText, predicted->body),
                             &file);
    }
    std::printf("[ round %d ] %zu files, %zu of them loadable\n", round, corpus.files.size(), expected.size());

    TestHostConfig config;
    config.nicks = {{0, SPEAKER}, {CALLER, CALLER_NICK}};
    config.checkHeldTexts = false;  // checked once below: a walk per unregister is quadratic
    TestHost host(config);
    ASSERT_EQ(host.Load(), "");
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    // The handles had to stay open until here; closed sooner, held files that expected leaves out
    // could have been loaded.
    holders.clear();

    // Without refusals each trigger's calls follow one another: command,
    // help line, then its menu entry when it has one.
    std::vector<HostCall> calls = host.Calls();
    std::vector<LoadedTrigger> loaded;
    for (std::size_t at = 0; at < calls.size(); ++at) {
        const HostCall& call = calls[at];
        ASSERT_NE(call.result, NO_REGISTRATION) << Describe({call});
        if (call.kind == HostCallKind::RegisterCommand) {
            ASSERT_LT(at + 1, calls.size()) << "a command without a help line: " << Describe({call});
            ASSERT_EQ(calls[at + 1].kind, HostCallKind::RegisterHelpString) << Describe({call, calls[at + 1]});
            LoadedTrigger trigger;
            trigger.command = call;
            trigger.help = calls[at + 1];
            loaded.push_back(std::move(trigger));
            // Steps over the help line just stored. A second menu entry for one trigger, or one
            // before the first command, ends in the FAIL below.
            ++at;
        } else if (call.kind == HostCallKind::RegisterUserCommand && !loaded.empty() && !loaded.back().hasUserCommand) {
            loaded.back().userCommand = call;
            loaded.back().hasUserCommand = true;
        } else {
            FAIL() << "unexpected call while loading: " << Describe({call});
        }
    }

    for (const LoadedTrigger& trigger : loaded) {
        EXPECT_EQ(trigger.help.language, "EN");
        EXPECT_EQ(trigger.help.number, 0);
        host.ClearCalls();
        ASSERT_TRUE(host.Issue(trigger.command.result, CALLER, 0));
        std::vector<HostCall> sent = host.CallsOf(HostCallKind::SendTo);
        std::string prefix = "<" + SPEAKER + "> ";
        // The prefix is tested before back(), which must not be called on an empty text. A text
        // that passes has its | after the prefix, so the cut below cannot go negative: the prefix
        // is 12 bytes, the body "hi" makes a reply of 15, and 15 - 12 - 1 = 2 bytes are taken.
        if (sent.size() != 1 || sent[0].text.compare(0, prefix.size(), prefix) != 0 || sent[0].text.back() != '|' ||
            sent[0].length != static_cast<int32_t>(sent[0].text.size())) {
            ReportFailure("public reply of [" + trigger.command.text +
                          "] is not a main-chat line: " + Describe(host.Calls()));
            continue;
        }
        std::string body = sent[0].text.substr(prefix.size(), sent[0].text.size() - prefix.size() - 1);
        auto match = expected.find(
            Key(trigger.command.text, trigger.help.text, trigger.hasUserCommand ? trigger.userCommand.text : "", body));
        if (match == expected.end()) {
            // The file stays in expected, so a trigger with a wrong body leads to two reports:
            // this one and "not registered as predicted" below.
            ReportFailure(Unpredicted(expected, trigger, body));
            continue;
        }
        const CorpusFile& file = *match->second;
        // Erases this one entry and not all with its key, so identical files are counted one by
        // one. file refers to corpus, not to the map, and stays usable.
        expected.erase(match);

        host.ClearCalls();
        ASSERT_TRUE(host.Issue(trigger.command.result, CALLER, 1));
        sent = host.CallsOf(HostCallKind::SendTo);
        std::string privateReply = PredictedPrivateReply(CALLER_NICK, SPEAKER, body);
        if (sent.size() != 1 || sent[0].text != privateReply)
            ReportFailure("private reply of " + file.path + " (" + file.what + ") differs: " + Describe(host.Calls()));
    }
    for (const auto& [key, file] : expected)
        ReportFailure("not registered as predicted: " + file->path + " (" + file->what + ")");

    // Every text handed to the host is still there, unchanged, before the
    // unload takes it back.
    std::vector<HeldRegistration> held = host.Held();
    for (const HeldRegistration& registration : held)
        if (std::memcmp(registration.pointer, registration.text.c_str(), registration.text.size() + 1) != 0)
            ReportFailure("a held text changed: " + Shortened(registration.text));

    host.ClearCalls();
    host.Unload();
    std::vector<HostCall> release = host.Calls();
    // The number alone would not show one registration released twice and another forgotten; the
    // checks below also want each call to name a known registration and nothing to be held
    // afterwards.
    EXPECT_EQ(release.size(), held.size());
    for (const HostCall& call : release)
        if (!call.knownRegistration ||
            (call.kind != HostCallKind::UnregisterCommand && call.kind != HostCallKind::UnregisterHelpString &&
             call.kind != HostCallKind::UnregisterUserCommand))
            ReportFailure("at unload: " + Describe({call}));
    EXPECT_TRUE(host.Held().empty()) << host.Held().size() << " registrations left after unload";
    EXPECT_TRUE(host.UncalledFunctionsCalled().empty());
    if (failures_ > FAILURES_SHOWN)
        ADD_FAILURE() << failures_ - FAILURES_SHOWN << " further failures in round " << round;
}

TEST_F(HostileCorpus, ExactlyTheValidFilesAreRegisteredAndAnswerAsPredicted)
{
    uint32_t start = RandomStartValue("HostileCorpus");
    int rounds = Scaled(1, 10);
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(ReplayNote(start) + ", round " + std::to_string(round));
        // Starts again at zero, so that each round can print 20 failures of its own.
        failures_ = 0;
        RunRound(start, round);
        // A failed ASSERT leaves RunRound but not this function, so it has to be asked for here.
        // Failures from ReportFailure are not fatal and let later rounds run.
        if (HasFatalFailure())
            return;
    }
}

}  // namespace
