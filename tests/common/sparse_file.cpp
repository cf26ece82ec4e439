/*
 * Sets the file to its full size first and then writes just the given pieces, so the gaps are
 * never written and read back as zeros.
 */
#include "sparse_file.h"

#include "win32_handles.h"

#include <winioctl.h>

namespace {

bool MoveTo(HANDLE file, unsigned long long offset)
{
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

}  // namespace

bool WriteSparseFile(const std::string& path, unsigned long long size, const std::vector<FilePiece>& pieces)
{
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false;
    // Without it NTFS would allocate every cluster of the size; a file
    // system that refuses it still gets a correct, only costlier, file.
    DWORD returned = 0;
    DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);

    // SetEndOfFile cuts or extends the file at its pointer, so the move has to come first.
    if (!MoveTo(file.Get(), size) || !SetEndOfFile(file.Get()))
        return false;
    for (const FilePiece& piece : pieces) {
        DWORD written = 0;
        // Each piece is placed by its own offset, so their order is free. One that ends past size,
        // such as 4 bytes at offset 8 of 10, fails the call.
        if (piece.offset + piece.bytes.size() > size || !MoveTo(file.Get(), piece.offset) ||
            !WriteFile(file.Get(), piece.bytes.data(), static_cast<DWORD>(piece.bytes.size()), &written, nullptr) ||
            written != piece.bytes.size())
            return false;
    }
    return file.Reset();
}
