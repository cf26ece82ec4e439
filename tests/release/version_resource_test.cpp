// Every program file in the release zip carries the project's version in
// its version resource (Windows' file properties), with the name it ships
// under.
#include "hub_process.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Loads a program file's version block into memory, then compares its binary version fields and
// its named strings with the project's values, for one DLL and three executables. Read must
// succeed before anything else is used: it fills the buffer that Text searches and that the fixed
// pointer points into. The pointer therefore lasts only as long as that buffer is neither resized
// nor freed.
struct VersionResource {
    std::vector<char> block;
    const VS_FIXEDFILEINFO* fixed = nullptr;

    bool Read(const std::string& path)
    {
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        if (size == 0)
            return false;
        block.resize(size);
        UINT length = 0;
        void* found = nullptr;
        // The root query "\\" yields the fixed-size record, and the length check keeps the cast
        // below from reading past a shorter value.
        if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()) ||
            !VerQueryValueA(block.data(), "\\", &found, &length) || length < sizeof(VS_FIXEDFILEINFO))
            return false;
        fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
        return true;
    }

    // A value of the US English, code page 1252 string table; "" when absent.
    std::string Text(const char* name) const
    {
        // The table's name is the language and the code page in hex: 0409, then 04E4, which is
        // 1252.
        std::string query = std::string("\\StringFileInfo\\040904E4\\") + name;
        void* found = nullptr;
        UINT length = 0;
        if (!VerQueryValueA(block.data(), query.c_str(), &found, &length) || length == 0)
            return "";
        return static_cast<const char*>(found);
    }
};

TEST(ReleaseZip, EveryProgramCarriesTheProjectsVersionAndTheNameItShipsUnder)
{
    struct Case {
        const char* path;  // in the hub folder
        const char* fileName;
        DWORD fileType;
    } cases[] = {
        {"\\Plugins\\Lumbrel.dll", "Lumbrel.dll", VFT_DLL},
        {"\\Sornak.exe", "Sornak.exe", VFT_APP},
        {"\\trigtool.exe", "trigtool.exe", VFT_APP},
        {"\\PreviewHub.exe", "PreviewHub.exe", VFT_APP},
    };
    for (const Case& c : cases) {
        VersionResource resource;
        // A failed read has to end the test here, since the checks below dereference the fixed
        // pointer, which would still be null.
        ASSERT_TRUE(resource.Read(WindowsPath(RELEASE_HUB_FOLDER) + c.path)) << c.path << " error " << GetLastError();
        EXPECT_EQ(resource.fixed->dwSignature, 0xFEEF04BDu) << c.path;
        // MAKELONG takes the low word first, so version 1.2.3 gives 0x00010002 here and 0x00030000
        // below, with a fourth part of 0.
        EXPECT_EQ(resource.fixed->dwFileVersionMS, MAKELONG(PROJECT_VERSION_MINOR, PROJECT_VERSION_MAJOR)) << c.path;
        EXPECT_EQ(resource.fixed->dwFileVersionLS, MAKELONG(0, PROJECT_VERSION_PATCH)) << c.path;
        EXPECT_EQ(resource.fixed->dwProductVersionMS, resource.fixed->dwFileVersionMS) << c.path;
        EXPECT_EQ(resource.fixed->dwProductVersionLS, resource.fixed->dwFileVersionLS) << c.path;
        EXPECT_EQ(resource.fixed->dwFileType, c.fileType) << c.path;
        EXPECT_EQ(resource.Text("FileVersion"), PROJECT_VERSION) << c.path;
        EXPECT_EQ(resource.Text("ProductVersion"), PROJECT_VERSION) << c.path;
        EXPECT_EQ(resource.Text("ProductName"), "Lumbrel") << c.path;
        EXPECT_EQ(resource.Text("CompanyName"), "Odrin") << c.path;
        EXPECT_EQ(resource.Text("OriginalFilename"), c.fileName) << c.path;
        // Text gives "" for an absent value too, so these two need only be present and not empty.
        EXPECT_NE(resource.Text("FileDescription"), "") << c.path;
        EXPECT_NE(resource.Text("InternalName"), "") << c.path;
    }
}

}  // namespace
