// Binding the host's functions: every name asked for in order, and the
// binding whole only when none is missing.
#include "fake_host.h"
#include "host_api.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NativeHostBinding, EveryNameIsAskedForAndAnyOneMissingFailsTheBinding)
{
    const std::vector<std::string> allNames(std::begin(HOST_FUNCTION_NAMES), std::end(HOST_FUNCTION_NAMES));
    struct Case {
        const char* what;
        std::set<std::string> missing;
        bool bound;
    };
    const Case cases[] = {
        {"none missing", {}, true},
        {"the first name", {allNames.front()}, false},
        {"the last name", {allNames.back()}, false},
        {"one the plug-in never calls", {"GetMOTD"}, false},
        {"one it calls", {"SendTo"}, false},
        {"all of them", std::set<std::string>(allNames.begin(), allNames.end()), false},
    };
    for (const Case& c : cases) {
        ResetFakeHost();
        // Set after the reset, which replaces the whole fake host and would empty this set again.
        fakeHost.missingNames = c.missing;
        EXPECT_EQ(BindHostApi(FakeHostLookup), c.bound) << c.what;
        // The reset emptied the log, so it holds this case's lookups alone; a binding that stopped
        // at the first missing name would leave it short.
        EXPECT_EQ(fakeHost.lookedUp, allNames) << c.what << ": every name, in order, also after a missing one";
        EXPECT_EQ(hostApi.lookup, FakeHostLookup) << c.what;
        // This comes after the check of lookedUp, because the direct call of FakeHostLookup logs a
        // name as well. A missing function must leave a null pointer, not one from the case
        // before.
        EXPECT_EQ(reinterpret_cast<void*>(hostApi.SendTo),
                  c.missing.count("SendTo") ? nullptr : FakeHostLookup("SendTo"))
            << c.what;
    }
}

}  // namespace
