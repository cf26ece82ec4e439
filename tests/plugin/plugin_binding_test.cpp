// InitPlugin and UnloadPlugin: binding all 76 host functions by name, the
// trigger folder, and the refusals.
#include "plugin_fixture.h"

namespace {

std::vector<std::string> AllNamesInOrder()
{
    return std::vector<std::string>(std::begin(HOST_FUNCTION_NAMES), std::end(HOST_FUNCTION_NAMES));
}

TEST_F(PluginTest, BindsEveryNameInOrderAndReturnsTheDisplayName)
{
    ASSERT_TRUE(MakeTriggerFolder());
    const char* name = host.Init();
    ASSERT_STREQ(name, "Brannock 0.1 by Odrin");
    EXPECT_EQ(host.Lookups(), AllNamesInOrder());
    EXPECT_EQ(Describe(host.Calls()), "");

    host.Unload();
    EXPECT_EQ(Describe(host.Calls()), "") << "no triggers: nothing to take back";
    // The name is a constant of the library, valid as long as it is loaded.
    EXPECT_STREQ(name, "Brannock 0.1 by Odrin");
}

// The name the host shows is a constant of the plug-in's own: it must
// carry the major and minor version the release is built with.
TEST_F(PluginTest, DisplayNameCarriesTheProjectsMajorAndMinorVersion)
{
    ASSERT_TRUE(MakeTriggerFolder());
    const char* name = host.Init();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), "Brannock " LUMBREL_MAJOR_MINOR " by Odrin")
        << "the project's version is " LUMBREL_VERSION;
}

// A host that lacks one function, be it the first name asked for, one the
// plug-in never calls, one it calls, or the last.
class MissingHostFunction : public PluginTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingHostFunction, RefusesAfterLookingUpEveryNameAndLeavesTheFolderAlone)
{
    TestHostConfig config;
    config.missingNames = {GetParam()};
    host.Configure(config);
    ASSERT_TRUE(MakeDirectory("Plugins"));

    EXPECT_EQ(host.Init(), nullptr);
    EXPECT_EQ(host.Lookups(), AllNamesInOrder());
    EXPECT_FALSE(FileExists("Plugins\\Lumbrels")) << "the trigger folder was created";
    EXPECT_EQ(Describe(host.Calls()), "");

    host.Unload();
    EXPECT_EQ(Describe(host.Calls()), "") << "UnloadPlugin after a refused InitPlugin";
}

INSTANTIATE_TEST_SUITE_P(Names, MissingHostFunction,
                         ::testing::Values("AcceptUser", "GetMOTD", "RegisterCommand", "UnregisterUserCommand"));

TEST_F(PluginTest, MissingFunctionRefusesEvenWithTriggersWaiting)
{
    TestHostConfig config;
    config.missingNames = {"GetIPString"};
    host.Configure(config);
    ASSERT_TRUE(MakeTriggerFolder());
    ASSERT_TRUE(WriteTrigger("Plugins\\Lumbrels\\rules.trig", "rules", "about", "Rules", "Be nice."));

    EXPECT_EQ(host.Init(), nullptr);
    EXPECT_EQ(Describe(host.Calls()), "") << "nothing may be registered";
}

TEST_F(PluginTest, NullLookupIsRefusedWithoutAnyCall)
{
    ASSERT_TRUE(MakeDirectory("Plugins"));
    EXPECT_EQ(host.InitWith(nullptr), nullptr);
    EXPECT_TRUE(host.Lookups().empty());
    EXPECT_FALSE(FileExists("Plugins\\Lumbrels"));

    host.Unload();
    EXPECT_EQ(Describe(host.Calls()), "");
}

TEST_F(PluginTest, TriggerFolderIsCreatedWhenPluginsExists)
{
    ASSERT_TRUE(MakeDirectory("Plugins"));
    EXPECT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    DWORD attributes = GetFileAttributesA("Plugins\\Lumbrels");
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "no trigger folder";
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << "attributes " << attributes;
    EXPECT_EQ(ListDirectory("Plugins\\Lumbrels"), "");
    EXPECT_EQ(Describe(host.Calls()), "");
}

TEST_F(PluginTest, NoPluginsFolderIsRefused)
{
    EXPECT_EQ(host.Init(), nullptr);
    EXPECT_FALSE(FileExists("Plugins")) << "only the one trigger folder may be made";
    EXPECT_EQ(Describe(host.Calls()), "");

    host.Unload();
    EXPECT_EQ(Describe(host.Calls()), "") << "UnloadPlugin after a refused InitPlugin";
}

TEST_F(PluginTest, ExistingTriggerFolderIsKeptAsItIs)
{
    ASSERT_TRUE(MakeTriggerFolder());
    ASSERT_TRUE(WriteTrigger("Plugins\\Lumbrels\\rules.trig", "rules", "about", "", "Be nice."));
    ASSERT_TRUE(WriteBytesToFile("Plugins\\Lumbrels\\notes.txt", "kept"));

    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    EXPECT_TRUE(FileExists("Plugins\\Lumbrels\\rules.trig"));
    std::string notes;
    EXPECT_TRUE(ReadBytesFromFile("Plugins\\Lumbrels\\notes.txt", notes));
    EXPECT_EQ(notes, "kept");
    EXPECT_NE(host.CommandIdOf("rules"), NO_REGISTRATION) << Describe(host.Calls());
}

}  // namespace
