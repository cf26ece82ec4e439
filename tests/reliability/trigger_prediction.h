// What the plug-in must register and send for a trigger file, predicted from
// the file's bytes alone by a plain statement of the rules (the reading
// rules from tests/common, the texts built here character by character).
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct PredictedTrigger {
    std::string word;             // offered to RegisterCommand
    std::string helpText;         // offered to RegisterHelpString
    std::string userCommandText;  // offered to RegisterUserCommand; empty: not offered
    std::string body;
};

// The trigger a file of these bytes gives when the plug-in can open it;
// nothing when it must be skipped (shorter than the 768-byte head).
std::optional<PredictedTrigger> PredictTrigger(std::string_view fileBytes);

std::string PredictedPublicReply(std::string_view speaker, std::string_view body);
std::string PredictedPrivateReply(std::string_view recipient, std::string_view speaker, std::string_view body);
