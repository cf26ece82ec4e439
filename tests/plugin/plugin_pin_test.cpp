// The plug-in stays mapped once loaded: a host that frees it and loads it
// again (to pick up changed trigger files) maps it once, so what its
// runtime takes at each mapping is taken once per process.
#include "program_run.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(PluginPin, TheLibraryStaysMappedAfterItsLastFreeLibrary)
{
    const std::wstring path = BesideThisProgram(L"Lumbrel.dll");
    ASSERT_EQ(GetModuleHandleW(path.c_str()), nullptr) << "loaded already";
    HMODULE first = LoadLibraryW(path.c_str());
    ASSERT_NE(first, nullptr) << GetLastError();
    ASSERT_TRUE(FreeLibrary(first));
    // Still there with no reference left: the pin holds it.
    HMODULE still = nullptr;
    EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, path.c_str(), &still))
        << "unmapped by its last FreeLibrary (error " << GetLastError() << ")";
    EXPECT_EQ(still, first);
    // Loaded again, it is the same mapping, and its entry points answer.
    HMODULE again = LoadLibraryW(path.c_str());
    ASSERT_NE(again, nullptr) << GetLastError();
    EXPECT_EQ(again, first);
    EXPECT_NE(GetProcAddress(again, "InitPlugin"), nullptr);
    FreeLibrary(again);
}

}  // namespace
