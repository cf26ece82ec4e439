#include "trigger_file.h"

#include "win32_handles.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

constexpr DWORD BODY_CHUNK_REQUEST = 4095;  // one byte of the buffer stays for the NUL
constexpr std::size_t BODY_CHUNK_BUFFER = 4096;
// Taken up front for the body at most. The file's size only bounds the text
// from above: a file of zeros, or a sparse one, holds gigabytes and no text.
constexpr std::size_t FIRST_RESERVATION = 4 << 20;

bool ReadExactly(HANDLE file, void* buffer, DWORD size)
{
    DWORD got = 0;
    return ReadFile(file, buffer, size, &got, nullptr) && got == size;
}

// Makes room for more bytes of text: doubling, so that a long text is copied
// only a few times, but never beyond the file's body size, which no text
// read from it can exceed.
void MakeRoomFor(std::string& body, std::size_t more, unsigned long long bodySize)
{
    std::size_t needed = body.size() + more;
    if (needed <= body.capacity())
        return;
    std::size_t doubled = body.capacity() > body.max_size() / 2 ? body.max_size() : 2 * body.capacity();
    std::size_t wanted = static_cast<std::size_t>(std::min<unsigned long long>(doubled, bodySize));
    body.reserve(std::max(wanted, needed));
}

// Appends the body chunk by chunk; each chunk counts only up to its first
// NUL. What is held at the end is what the text needs, whatever the file's
// size.
bool ReadBody(HANDLE file, unsigned long long bodySize, std::string& body)
{
    body.clear();
    body.shrink_to_fit();
    // Runs inside the hub host or the dialog loop: an allocation failure
    // must come back as a failed read, not unwind into code that is not ours.
    try {
        body.reserve(static_cast<std::size_t>(std::min<unsigned long long>(bodySize, FIRST_RESERVATION)));
        char chunk[BODY_CHUNK_BUFFER];
        for (;;) {
            DWORD got = 0;
            if (!ReadFile(file, chunk, BODY_CHUNK_REQUEST, &got, nullptr) || got == 0)
                break;
            chunk[got] = '\0';
            std::size_t length = std::strlen(chunk);
            MakeRoomFor(body, length, bodySize);
            body.append(chunk, length);
        }
    } catch (const std::exception&) {  // bad_alloc, or length_error past max_size
        body.clear();
        body.shrink_to_fit();
        return false;
    }
    // Gives back what the dropped parts of the chunks left unused. It never
    // fails: when memory is too short for the copy, the text stays as it is.
    body.shrink_to_fit();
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
