// Every plug-in test: a scratch current directory, the test host with the
// real Lumbrel.dll loaded, and helpers to read what the host recorded.
#pragma once

#include "test_host.h"

#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string_view>

class PluginTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    TestHost host;

    void SetUp() override
    {
        ASSERT_TRUE(scratch.Created());
        std::string failure = host.Load();
        ASSERT_EQ(failure, "");
    }

    void TearDown() override { EXPECT_TRUE(host.UncalledFunctionsCalled().empty()); }

    // A trigger folder with the given triggers in it, then InitPlugin.
    void StartWith(std::initializer_list<std::array<std::string_view, 5>> triggers)
    {
        ASSERT_TRUE(MakeTriggerFolder());
        for (const auto& [file, name, description, title, body] : triggers)
            ASSERT_TRUE(WriteTrigger("Plugins\\Lumbrels\\" + std::string(file), name, description, title, body))
                << file;
        ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    }
};
