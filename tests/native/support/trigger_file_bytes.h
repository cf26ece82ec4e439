// A trigger file's bytes for the tests' files in memory.
#pragma once

#include <string>
#include <string_view>

// The bytes of a trigger file with these texts, as the writer lays them out.
std::string TriggerFileBytes(std::string_view name, std::string_view description, std::string_view title,
                             std::string_view body);
