// trigtool's check and the plug-in agree: for a generated folder of varied
// and hostile files, the triggers check says will load are exactly the ones
// the real Lumbrel.dll registers with the test host, in the same order.
#include "hostile_corpus.h"
#include "reliability_run.h"

#include "program_run.h"
#include "scratch_directory.h"
#include "test_host.h"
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
    };
    for (const Named& entry : named)
        if (!WriteBytesToWideFile(L"Plugins\\Lumbrels\\" + entry.name, entry.bytes))
            return false;
    return true;
}

// The command words of the "loads as !word" lines, in their order.
std::vector<std::string> WordsCheckSaysLoad(const std::string& out)
{
    const std::string marker = ": loads as !";
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < out.size()) {
        std::size_t end = out.find('\n', at);
        if (end == std::string::npos)
            end = out.size();
        std::string line = out.substr(at, end - at);
        std::size_t found = line.find(marker);
        if (!line.empty() && line[0] != ' ' && found != std::string::npos)
            words.push_back(line.substr(found + marker.size()));
        at = end + 1;
    }
    return words;
}

TEST(CheckAgreesWithThePlugin, TheTriggersCheckSaysLoadAreThoseThePluginRegistersInOrder)
{
    uint32_t start = RandomStartValue("CheckAgreement");
    SCOPED_TRACE(ReplayNote(start));
    std::mt19937 rng = PartGenerator(start, 0);
    Corpus corpus = MakeCorpus(rng, 0, Scaled(300, 3000), Scaled(3, 8));

    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());
    std::vector<UniqueHandle> holders;
    ASSERT_EQ(LayOutCorpus(corpus, FOLDER, holders), "");
    ASSERT_TRUE(AddNamedEntries());

    ProgramRun check = RunProgram(BesideThisProgram(L"trigtool.exe"), L"check", 120000);
    ASSERT_TRUE(check.finished);
    EXPECT_EQ(check.exitCode, 2u) << "the corpus has files that are skipped\n" << check.err;
    EXPECT_EQ(check.err, "");
    std::vector<std::string> checked = WordsCheckSaysLoad(check.out);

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
                corpus.files.size() + corpus.folders.size() + 11, checked.size(), registered.size());
    ASSERT_EQ(checked.size(), registered.size());
    for (std::size_t at = 0; at < checked.size(); ++at)
        ASSERT_EQ(checked[at], registered[at]) << "trigger " << at << " in the plug-in's order";
}

}  // namespace
