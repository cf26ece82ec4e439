// The reading of a trigger from its bytes, whatever holds them: no platform
// call, so that it also runs in the native tests.
#include "trigger_reading.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

constexpr uint32_t BODY_CHUNK_REQUEST = 4095;  // one byte of the buffer stays for the NUL
constexpr std::size_t BODY_CHUNK_BUFFER = 4096;
// Taken up front for the body at most. The file's size only bounds the text
// from above: a file of zeros, or a sparse one, holds gigabytes and no text.
constexpr std::size_t FIRST_RESERVATION = 4 << 20;

bool ReadExactly(const TriggerByteSource& source, void* buffer, uint32_t size)
{
    uint32_t got = 0;
    return source.read(source.context, static_cast<char*>(buffer), size, got) && got == size;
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
bool ReadBody(const TriggerByteSource& source, unsigned long long bodySize, std::string& body)
{
    body.clear();
    body.shrink_to_fit();
    // Runs inside the hub host or the dialog loop: an allocation failure
    // must come back as a failed read, not unwind into code that is not ours.
    try {
        body.reserve(static_cast<std::size_t>(std::min<unsigned long long>(bodySize, FIRST_RESERVATION)));
        char chunk[BODY_CHUNK_BUFFER];
        for (;;) {
            uint32_t got = 0;
            if (!source.read(source.context, chunk, BODY_CHUNK_REQUEST, got) || got == 0)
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

bool ReadTrigger(const TriggerByteSource& source, TriggerFile& out)
{
    if (source.size == 0)
        return false;
    if (!ReadExactly(source, &out.header, sizeof out.header))
        return false;
    unsigned long long bodySize = source.size > TRIGGER_HEADER_SIZE ? source.size - TRIGGER_HEADER_SIZE : 0;
    return ReadBody(source, bodySize, out.body);
}
