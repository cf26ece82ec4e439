// trigtool's check, the plug-in and the preview hub agree: for a generated
// folder of varied and hostile files, the triggers check says will load are
// exactly the ones the real Lumbrel.dll registers with the test host, and
// the ones it says will answer exactly those the preview hub registers from
// it, in the same order.
#include "hostile_corpus.h"
#include "reliability_run.h"

#include "hub_process.h"
#include "console_log.h"
#include "program_run.h"
#include "scratch_directory.h"
#include "test_host.h"
#include "shown_text.h"
#include "trigger_entry_check.h"

#include <gtest/gtest.h>

namespace {

const std::string FOLDER = "Plugins\\Lumbrels\\";

// Entries the corpus does not make: names too long for a path, names that
// share a short name, names the code page cannot write, a device's name, one
// command word in several files, and texts an operator is warned about.
bool AddNamedEntries()
{
    struct Named {
        std::wstring name;
        std::string bytes;
    } const named[] = {
        {std::wstring(245, L'l') + L".trig", RawTrigger("long", "too long a path", "", "long")},
        {std::wstring(244, L'a') + L".trig", RawTrigger("shared-longer", "a shared short name", "", "1")},
        {std::wstring(220, L'a') + L".trig", RawTrigger("shared-shorter", "a shared short name", "", "2")},
        {L"\u0436.trig", RawTrigger("zhe", "no 8-bit name", "", "zhe")},
        {L"\u0101.trig", RawTrigger("macron", "spelt a.trig in 8 bits", "", "macron")},
        {L"a.trig", RawTrigger("plain-a", "the file a.trig", "", "a")},
        {L"twin1.trig", RawTrigger("twin", "first", "", "1")},
        {L"twin2.trig", RawTrigger("twin", "second", "Twin", "2")},
        {L"pipe.trig", RawTrigger("pipe", "about", "", "a|$Quit")},
        {L"spaced.trig", RawTrigger("two words", "about", "", "text")},
        {L"nul.trig", RawTrigger("device", "a device's name", "", "nul")},
        {L"noword.trig", RawTrigger("", "an empty word", "", "empty")},
        {L"bell.trig", RawTrigger("bell\x07", "a control byte in the word", "", "bell")},
        {L"delete.trig", RawTrigger("del\x7f", "DEL in the word", "", "del")},
        {L"tabbed.trig", RawTrigger("tab\tword", "a TAB in the word", "", "tab")},
        {L"back.trig", RawTrigger("back\\slash\xe9", "a backslash and an 8-bit byte", "", "back")},
    };
    for (const Named& entry : named)
        if (!WriteBytesToWideFile(L"Plugins\\Lumbrels\\" + entry.name, entry.bytes))
            return false;
    return true;
}

// The bytes of a word as check shows it (ShownText read back).
std::string UnshownText(std::string_view shown)
{
    std::string text;
    for (std::size_t at = 0; at < shown.size(); ++at) {
        if (shown[at] != '\\' || at + 1 == shown.size()) {
            text += shown[at];
            continue;
        }
        char next = shown[++at];
        if (next == 'x' && at + 2 < shown.size()) {
            text += static_cast<char>(std::stoi(std::string(shown.substr(at + 1, 2)), nullptr, 16));
            at += 2;
        } else {
            text += next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next;
        }
    }
    return text;
}

// The command words of the entries check says load, in their order: those
// that will answer and those whose words hubs refuse.
struct CheckedWords {
    std::vector<std::string> loading, answering;  // as the bytes of the word
};

CheckedWords WordsOfCheck(const std::string& out)
{
    const std::string answers = ": loads as !";
    const std::string refused = ": loads, but hubs refuse its command word !";
    CheckedWords words;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(at, end - at);
        at = end + 1;
        // A name holds no ":", so the first ": " ends it.
        std::size_t named = line.find(": ");
        if (line.empty() || line[0] == ' ' || named == std::string::npos)
            continue;
        if (line.compare(named, answers.size(), answers) == 0) {
            words.loading.push_back(UnshownText(line.substr(named + answers.size())));
            words.answering.push_back(words.loading.back());
        } else if (line.compare(named, refused.size(), refused) == 0) {
            words.loading.push_back(UnshownText(line.substr(named + refused.size())));
        }
    }
    return words;
}

// The folder every agreement test checks: the corpus and the named entries.
struct AgreementFolder {
    ScratchDirectory scratch;
    std::vector<UniqueHandle> holders;
    std::size_t entries = 0;
};

void LayOutAgreementFolder(const char* name, AgreementFolder& folder)
{
    uint32_t start = RandomStartValue(name);
    SCOPED_TRACE(ReplayNote(start));
    std::mt19937 rng = PartGenerator(start, 0);
    Corpus corpus = MakeCorpus(rng, 0, Scaled(300, 3000), Scaled(3, 8));
    ASSERT_TRUE(folder.scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    ASSERT_EQ(LayOutCorpus(corpus, FOLDER, folder.holders), "");
    ASSERT_TRUE(AddNamedEntries());
    folder.entries = corpus.files.size() + corpus.folders.size() + 16;
}

CheckedWords RunCheck()
{
    ProgramRun check = RunProgram(BesideThisProgram(L"trigtool.exe"), L"check", 120000);
    EXPECT_TRUE(check.finished);
    EXPECT_EQ(check.exitCode, 2u) << "the corpus has files that are skipped\n" << check.err;
    EXPECT_EQ(check.err, "");
    return WordsOfCheck(check.out);
}

std::vector<std::string> Shown(const std::vector<std::string>& words)
{
    std::vector<std::string> shown;
    for (const std::string& word : words)
        shown.push_back(ShownText(word));
    return shown;
}

TEST(CheckAgreesWithThePlugin, TheTriggersCheckSaysLoadAreThoseThePluginRegistersInOrder)
{
    AgreementFolder folder;
    ASSERT_NO_FATAL_FAILURE(LayOutAgreementFolder("CheckAgreement", folder));
    std::vector<std::string> checked = Shown(RunCheck().loading);

    TestHostConfig config;
    config.checkHeldTexts = false;  // a walk per unregister call: quadratic in this many triggers
    TestHost host(config);
    ASSERT_EQ(host.Load(), "");
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    std::vector<std::string> registered;
    for (const HostCall& call : host.CallsOf(HostCallKind::RegisterCommand))
        registered.push_back(ShownText(call.text));
    host.Unload();

    std::printf("[ CheckAgreement ] %zu entries made, check says %zu load, the plug-in registered %zu\n",
                folder.entries, checked.size(), registered.size());
    ASSERT_EQ(checked.size(), registered.size());
    for (std::size_t at = 0; at < checked.size(); ++at)
        ASSERT_EQ(checked[at], registered[at]) << "trigger " << at << " in the plug-in's order";
}

// The words of the hub's "  command !word (id N)" lines, as logged.
std::vector<std::string> WordsTheHubRegistered(const std::string& log)
{
    const std::string marker = "   command !";  // after the time and its blank
    std::vector<std::string> words;
    std::size_t at = 0;
    while ((at = log.find(marker, at)) != std::string::npos) {
        std::size_t end = log.find('\n', at);
        std::string line = log.substr(at + marker.size(), end - at - marker.size());
        std::size_t id = line.rfind(" (id ");
        words.push_back(line.substr(0, id));
        at = end;
    }
    return words;
}

std::string AsLogged(const std::string& word)
{
    std::string logged(4 * word.size() + 1, '\0');
    logged.resize(EscapeForLog(word, logged.data(), logged.size(), AnsiCodePageLogBytes()));
    return logged;
}

TEST(CheckAgreesWithThePreviewHub, TheTriggersCheckSaysAnswerAreThoseTheHubRegistersInOrder)
{
    AgreementFolder folder;
    ASSERT_NO_FATAL_FAILURE(LayOutAgreementFolder("CheckHubAgreement", folder));
    CheckedWords checked = RunCheck();
    ASSERT_LT(checked.answering.size(), checked.loading.size()) << "the folder has words hubs refuse";

    HubProcess hub;
    ASSERT_TRUE(StartHub(hub, {"--plugin", WindowsPath(LUMBREL_DLL), "--port", "0"}, folder.scratch.Path()));
    ASSERT_NE(WaitForListeningPort(hub, 120000), 0) << HubLogText(hub);
    std::string log = HubLogText(hub);
    EXPECT_EQ(StopHub(hub, 60000), 0);
    std::vector<std::string> registered = WordsTheHubRegistered(log.substr(0, log.find("listening on")));

    std::printf("[ CheckAgreement ] %zu entries made, check says %zu load and %zu answer, the hub registered %zu\n",
                folder.entries, checked.loading.size(), checked.answering.size(), registered.size());
    ASSERT_NE(log.find("registered: " + std::to_string(checked.answering.size()) + " command(s)"), std::string::npos)
        << log.substr(0, 2000);
    ASSERT_EQ(checked.answering.size(), registered.size());
    for (std::size_t at = 0; at < registered.size(); ++at)
        ASSERT_EQ(AsLogged(checked.answering[at]), registered[at]) << "trigger " << at << " in the hub's order";
}

}  // namespace
