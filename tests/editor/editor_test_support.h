// What several editor tests share: a fresh editor in a scratch folder of its
// own, and trigger files as bytes.
#pragma once

#include "editor_driver.h"

#include "scratch_directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Each test: its own scratch folder, made the editor's current directory.
class EditorTest : public ::testing::Test {
protected:
    ScratchDirectory scratch;
    Editor editor;
    void SetUp() override
    {
        ASSERT_TRUE(scratch.Created());
        ASSERT_TRUE(StartEditor(scratch.Path(), editor)) << "no form of " << SornakPath() << " appeared";
    }
};

// The bytes of a trigger file holding these texts.
std::string TriggerBytes(const FormTexts& trigger);
// Writes a trigger file holding these texts; false when it cannot.
bool WriteTrigger(const std::string& path, const FormTexts& trigger);

// For a test that makes its triggers by the save's rules as it restates
// them (rules, in words): success when Save answered "Saved successfully."
// captioned fileName; else a failure that names those rules and what Save
// said instead, since a save rule then changed without the test.
::testing::AssertionResult SavedByTheRestatedRules(const std::vector<MessageBoxContent>& answer,
                                                   const std::string& fileName, const char* rules);
