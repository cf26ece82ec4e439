// Trigger files whose names the 8-bit code page cannot write exactly. The
// 8-bit listing spells such a name as near as it can ("a.trig" for
// "\u0101.trig", "?.trig" for "\u0436.trig"), and opening that spelling
// may open another file. Each file must be read as itself or not at all:
// no trigger is registered twice, none in place of another.
#include "scratch_directory.h"
#include "test_host.h"
#include "win32_handles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool WriteWide(const std::wstring& path, const std::string& bytes)
{
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file.Valid() && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && file.Reset();
}

// Whether the 8-bit code page writes the name exactly, so that the 8-bit
// text opens this file and no other.
bool ExactIn8Bit(const std::wstring& name)
{
    char narrow[2 * MAX_PATH];
    wchar_t back[MAX_PATH];
    return WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr) &&
           MultiByteToWideChar(CP_ACP, 0, narrow, -1, back, MAX_PATH) && name == back;
}

// The short (8.3) name the file system gives the file, if it gives one
// that differs from the long name.
std::wstring ShortName(const std::wstring& path)
{
    wchar_t shortPath[MAX_PATH];
    DWORD length = GetShortPathNameW(path.c_str(), shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || path == shortPath)
        return L"";
    std::wstring text(shortPath, length);
    return text.substr(text.find_last_of(L'\\') + 1);
}

TEST(TriggerFileNames, EachFileIsReadAsItselfOrNotAtAll)
{
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Created());
    ASSERT_TRUE(MakeTriggerFolder());

    struct Case {
        std::wstring name;
        std::string word;
    } cases[] = {
        {L"a.trig", "plain"},
        {L"\u0101.trig", "macron"},      // spelt "a.trig" in 8 bits: the file above
        {L"\u0436.trig", "cyrillic"},    // spelt "?.trig"
        {L"caf\u00e9.trig", "acute"},    // exact in the Western code pages
        {L"\u20ac\u0153.trig", "euro"},  // exact in 1252, not in every code page
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        std::wstring path = L"Plugins\\Lumbrels\\" + c.name;
        ASSERT_TRUE(WriteWide(path, RawTrigger(c.word, "about", "", "text of " + c.word))) << c.word;
        // A file loads when it has a name the 8-bit text can reach exactly:
        // its own, or else its short name.
        std::wstring shortName = ShortName(path);
        bool reachable = ExactIn8Bit(c.name) || (!shortName.empty() && ExactIn8Bit(shortName));
        std::printf("[ TriggerFileNames ] %s: %s in 8 bits, short name %s\n", c.word.c_str(),
                    ExactIn8Bit(c.name) ? "exact" : "not exact", shortName.empty() ? "none" : "given");
        if (reachable)
            expected.push_back(c.word);
    }
    std::sort(expected.begin(), expected.end());

    TestHost host;
    ASSERT_EQ(host.Load(), "");
    ASSERT_STREQ(host.Init(), "Brannock 0.1 by Odrin");
    std::vector<std::string> offered;
    for (const HostCall& call : host.CallsOf(HostCallKind::RegisterCommand))
        offered.push_back(call.text);
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, expected) << Describe(host.Calls());
    host.Unload();
    EXPECT_TRUE(host.Held().empty());
}

}  // namespace
