/*
 * Gives a test a temporary folder as its current directory, with helpers to write, read, list and
 * delete files. The constructor makes the folder and enters it; the destructor goes back and
 * removes the tree. The current directory belongs to the whole process, so these objects must be
 * destroyed in the reverse order of their making, and other threads' relative paths move with
 * them.
 */
#include "scratch_directory.h"

#include "win32_handles.h"

#include <atomic>
#include <vector>

ScratchDirectory::ScratchDirectory()
{
    static std::atomic<unsigned> counter{0};
    char temp[MAX_PATH];
    char current[MAX_PATH];
    // Returning here leaves path_ empty, which tells the destructor that there is nothing to undo.
    if (!GetTempPathA(MAX_PATH, temp) || !GetCurrentDirectoryA(MAX_PATH, current))
        return;
    // A name already taken makes CreateDirectoryA fail, and the next attempt has a new counter
    // value. After 100 failures path_ stays empty.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = std::string(temp) + "lumbrel-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                                std::to_string(GetTickCount()) + "-" + std::to_string(counter++);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            if (!SetCurrentDirectoryA(candidate.c_str())) {
                RemoveDirectoryA(candidate.c_str());
                return;
            }
            // Set only once the folder is made and entered, so a path_ that is not empty means
            // both must be undone.
            path_ = candidate;
            previousDirectory_ = current;
            return;
        }
    }
}

ScratchDirectory::~ScratchDirectory()
{
    if (path_.empty())
        return;
    // Comes before the removal, since Windows does not remove a folder that is a process's current
    // directory.
    SetCurrentDirectoryA(previousDirectory_.c_str());
    RemoveTree(path_);
}

bool WriteBytesToFile(const std::string& path, std::string_view bytes)
{
    UniqueHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false;
    DWORD written = 0;
    // With no bytes there is nothing to write: CREATE_ALWAYS has already left an empty file.
    if (!bytes.empty() && (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
                           written != bytes.size()))
        return false;
    return file.Reset();
}

bool ReadBytesFromFile(const std::string& path, std::string& bytes)
{
    // Cleared first, so a file that cannot be opened leaves no old content behind. A read that
    // fails midway leaves the bytes read so far, with false returned.
    bytes.clear();
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr))
            return false;
        // A read that succeeds with 0 bytes is the end of the file.
        if (got == 0)
            return true;
        bytes.append(buffer, got);
    }
}

bool FileExists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeDirectory(const std::string& path)
{
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

std::string ListDirectory(const std::string& folder)
{
    std::string names;
    WIN32_FIND_DATAA entry;
    UniqueFindHandle listing(FindFirstFileA((folder + "\\*").c_str(), &entry));
    // A folder that cannot be listed gives the same empty text as one with nothing in it.
    if (!listing.Valid())
        return names;
    // FindFirstFileA has already filled entry with the first name, so the body runs before the
    // next one is fetched.
    do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..")
            continue;
        if (!names.empty())
            names += ' ';
        names += name;
    } while (FindNextFileA(listing.Get(), &entry));
    return names;
}

namespace {

// Wide, with the long form of the path: names too long for the 8-bit
// interface are removed as well.
void RemoveTreeWide(const std::wstring& path)
{
    WIN32_FIND_DATAW entry;
    UniqueFindHandle listing(FindFirstFileW((path + L"\\*").c_str(), &entry));
    if (listing.Valid()) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = path + L"\\" + name;
            // DeleteFileW refuses a read-only file, so the attributes are reset first. The test
            // below still uses those from the listing.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTreeWide(child);
            else
                DeleteFileW(child.c_str());
        } while (FindNextFileW(listing.Get(), &entry));
        // An open search handle can keep the folder from being removed, so it is closed before
        // RemoveDirectoryW.
        listing.Reset();
    }
    // Works only on an empty folder, which is why the children go first.
    RemoveDirectoryW(path.c_str());
}

// The long form of the path's full form ("\\?\C:\..."), which takes any
// name the file system holds: one too long for a path, a device name.
// Empty when it cannot be resolved.
std::wstring LongFormOf(const std::wstring& path)
{
    // Without a buffer the result counts the terminating null, while the second call's leaves it
    // out: for C:\ab this gives 6, then got is 5, and the resize drops the null.
    DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return L"";
    std::wstring full(needed, L'\0');
    DWORD got = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (got == 0 || got >= needed)
        return L"";
    full.resize(got);
    // A full form that already begins with two backslashes, such as a network path, gets no
    // prefix.
    return full.compare(0, 2, L"\\\\") == 0 ? full : L"\\\\?\\" + full;
}

}  // namespace

bool WriteBytesToWideFile(const std::wstring& path, std::string_view bytes)
{
    // The folder is resolved without the name: a device name resolves to
    // the device.
    std::size_t cut = path.find_last_of(L'\\');
    std::wstring folder = LongFormOf(cut == std::wstring::npos ? L"." : path.substr(0, cut));
    if (folder.empty())
        return false;
    // For sub\nul the cut is 3, so sub is resolved and nul is added as plain text. A path without
    // a backslash is taken whole as the name, in the current directory.
    std::wstring longForm = folder + L"\\" + path.substr(cut == std::wstring::npos ? 0 : cut + 1);
    UniqueHandle file(
        CreateFileW(longForm.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file.Valid() && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size() && file.Reset();
}

void RemoveTree(const std::string& path)
{
    // The -1 makes the length count the terminating null: "abc" gives 4, and the later resize to 3
    // keeps the null out of the path.
    int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0)
        return;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), length);
    wide.resize(static_cast<std::size_t>(length) - 1);
    std::wstring longForm = LongFormOf(wide);
    if (!longForm.empty())
        RemoveTreeWide(longForm);
}
