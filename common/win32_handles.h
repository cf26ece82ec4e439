// Owning wrappers for the few kinds of Windows handles the programs hold.
// Each closes its handle when it goes out of scope, so every early return
// in the file code releases what it opened.
#pragma once

#include <windows.h>

#include <utility>

template <typename Traits>
class UniqueWin32Handle {
public:
    UniqueWin32Handle() = default;
    explicit UniqueWin32Handle(HANDLE handle) : handle_(handle) {}
    ~UniqueWin32Handle() { Reset(); }

    UniqueWin32Handle(const UniqueWin32Handle&) = delete;
    UniqueWin32Handle& operator=(const UniqueWin32Handle&) = delete;
    UniqueWin32Handle(UniqueWin32Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE))
    {
    }
    UniqueWin32Handle& operator=(UniqueWin32Handle&& other) noexcept
    {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }

    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }

    // Closes now; returns false when the platform reports the close failed.
    bool Reset()
    {
        bool closed = true;
        if (Valid())
            closed = Traits::Close(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

struct KernelHandleTraits {
    static bool Close(HANDLE handle) { return CloseHandle(handle) != 0; }
};

struct FindHandleTraits {
    static bool Close(HANDLE handle) { return FindClose(handle) != 0; }
};

// A file, pipe, process or other kernel object (CloseHandle).
using UniqueHandle = UniqueWin32Handle<KernelHandleTraits>;
// A directory listing from FindFirstFile (FindClose).
using UniqueFindHandle = UniqueWin32Handle<FindHandleTraits>;
