#include "trigger_file.h"

#include "win32_handles.h"

#include <cstring>
#include <exception>

namespace {

constexpr DWORD BODY_CHUNK_REQUEST = 4095;  // one byte of the buffer stays for the NUL
constexpr std::size_t BODY_CHUNK_BUFFER = 4096;

bool ReadExactly(HANDLE file, void* buffer, DWORD size)
{
    DWORD got = 0;
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

// Appends the body chunk by chunk; each chunk counts only up to its first NUL.
bool ReadBody(HANDLE file, unsigned long long bodySizeHint, std::string& body)
{
    body.clear();
    if (bodySizeHint > body.max_size())
        return false;
    // Runs inside the hub host or the dialog loop: an allocation failure
    // must come back as a failed read, not unwind into code that is not ours.
    try {
        body.reserve(static_cast<std::size_t>(bodySizeHint));
        char chunk[BODY_CHUNK_BUFFER];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file, chunk, BODY_CHUNK_REQUEST, &got, nullptr) || got == 0)
                break;
            chunk[got] = '\0';
            body.append(chunk, std::strlen(chunk));
        }
    } catch (const std::exception&) {  // bad_alloc, or length_error past max_size
        body.clear();
        body.shrink_to_fit();
        return false;
    }
    return true;
}

}  // namespace

bool ReadTriggerFile(const char* path, TriggerFile& out)
{
    UniqueHandle file(CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false;

    DWORD sizeHigh = 0;
    DWORD sizeLow = GetFileSize(file.Get(), &sizeHigh);
    if (sizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return false;
    unsigned long long size = (static_cast<unsigned long long>(sizeHigh) << 32) | sizeLow;
    if (size == 0)
        return false;

    if (!ReadExactly(file.Get(), &out.header, sizeof out.header))
        return false;

    unsigned long long bodySize = size > TRIGGER_HEADER_SIZE ? size - TRIGGER_HEADER_SIZE : 0;
    return ReadBody(file.Get(), bodySize, out.body);
}
