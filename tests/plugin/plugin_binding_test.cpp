// InitPlugin and UnloadPlugin: binding every host function by name, the
// trigger folder, and the refusals.
#include "plugin_fixture.h"

#include <gtest/gtest-spi.h>

#include <set>
#include <type_traits>

namespace {

// The hub host's own names, in the order the plug-in must look them up;
// written out here, apart from the list the plug-in and the hosts are made
// from, so that a name lost, added, misspelt or moved there shows.
std::vector<std::string> AllNamesInOrder()
{
    return {"AcceptUser",
            "AllocUserData",
            "CallHubCommand",
            "ClientNickFromId",
            "CreateAccount",
            "DeleteAccount",
            "DisableOutputToUser",
            "FreeUserData",
            "GetAccessLevel",
            "GetAccount",
            "GetAccountId",
            "GetConnection",
            "GetDescription",
            "GetFullInfo",
            "GetHublistEntry",
            "GetHubUptime",
            "GetInfo",
            "GetIP",
            "GetIpCacheInfo",
            "GetIPString",
            "GetISPName",
            "GetLanguage",
            "GetMail",
            "GetMastersIds",
            "GetMastersCount",
            "GetMode",
            "GetMOTD",
            "GetNextAccount",
            "GetNextProfile",
            "GetOpStatus",
            "GetProfile",
            "GetProfileId",
            "GetRights",
            "GetShareString",
            "GetTag",
            "GetTopic",
            "GetUserCount",
            "GetUserData",
            "GetUserIds",
            "GetVersion",
            "IdFromNick",
            "ModeTransform",
            "MoveAccount",
            "NickFromId",
            "ProcessUserTraffic",
            "RegisterBotEx",
            "RegisterBot",
            "RegisterChatFilter",
            "RegisterCommand",
            "RegisterHelpString",
            "RegisterUserCommand",
            "SendNotificationMessage",
            "SendTo",
            "SendToAll",
            "SetAccessLevel",
            "SetAccount",
            "SetConnection",
            "SetDescription",
            "SetInfo",
            "SetIpCacheInfo",
            "SetLanguage",
            "SetMail",
            "SetMode",
            "SetMOTD",
            "SetOpStatus",
            "SetProfile",
            "SetRights",
            "SetShareString",
            "SetTag",
            "SetTopic",
            "SetUserData",
            "UnregisterBot",
            "UnregisterChatFilter",
            "UnregisterCommand",
            "UnregisterHelpString",
            "UnregisterUserCommand"};
}

// The host's signatures of what the plug-in calls, as the host declares
// them: a type changed in the list breaks the build here.
static_assert(std::is_same_v<HostLookup, void*(__stdcall*)(const char*)>);
static_assert(std::is_same_v<TriggerCommandHandler, void(__stdcall*)(int32_t, int32_t, int32_t, int32_t, uint8_t)>);
static_assert(std::is_same_v<RegisterCommandFunction, int32_t(__stdcall*)(const char*, TriggerCommandHandler)>);
static_assert(std::is_same_v<RegisterHelpStringFunction, int32_t(__stdcall*)(const char*, const char*, int32_t)>);
static_assert(std::is_same_v<RegisterUserCommandFunction, int32_t(__stdcall*)(const char*)>);
static_assert(std::is_same_v<UnregisterCommandFunction, int32_t(__stdcall*)(int32_t)>);
static_assert(std::is_same_v<UnregisterHelpStringFunction, int32_t(__stdcall*)(int32_t)>);
static_assert(std::is_same_v<UnregisterUserCommandFunction, int32_t(__stdcall*)(int32_t)>);
static_assert(std::is_same_v<ClientNickFromIdFunction, uint8_t(__stdcall*)(int32_t, char*)>);
static_assert(std::is_same_v<SendToFunction, int32_t(__stdcall*)(int32_t, const char*, int32_t)>);

// The host's lookup hands out a function of its own for every name, and
// one the plug-in only binds reports a call under its own name.
TEST(TestHostFunctions, EveryNameHasItsOwnFunctionAndAStubReportsItsOwnName)
{
    TestHost host;
    std::set<void*> functions;
    for (const std::string& name : AllNamesInOrder()) {
        void* function = TestHostLookup(name.c_str());
        EXPECT_NE(function, nullptr) << name;
        EXPECT_TRUE(functions.insert(function).second) << name << " shares its function with another name";
    }
    EXPECT_EQ(TestHostLookup("NoSuchHostFunction"), nullptr);
    EXPECT_EQ(TestHostLookup("getmotd"), nullptr) << "names are case-sensitive";

    const std::vector<std::string> stubbed = {"AcceptUser", "GetIP", "GetIPString", "UnregisterChatFilter"};
    for (const std::string& name : stubbed) {
        auto stub = reinterpret_cast<void(__stdcall*)()>(TestHostLookup(name.c_str()));
        EXPECT_NONFATAL_FAILURE(stub(), "which it must never call");
    }
    EXPECT_EQ(host.UncalledFunctionsCalled(), stubbed);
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
