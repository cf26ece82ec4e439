// WriteTriggerFile through calls the caller gives, for the tests that make
// one of the platform's calls fail part-way.
#pragma once

#include "trigger_file.h"
#include "trigger_write_plan.h"

#include <string_view>

// The write planned, the target looked at and judged, then carried out
// through calls; WriteTriggerFile is this with the platform's calls.
WriteTriggerResult WriteTriggerFileWith(const TriggerWriteCalls& calls, const char* path, const TriggerHeader& header,
                                        std::string_view body);
