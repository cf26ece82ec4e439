// operator new for the harnesses' programs: fails where the harness armed
// it (support/allocation_failure.h), and otherwise allocates as usual, on
// malloc, so that AddressSanitizer still watches every block.
#include "allocation_failure.h"

#include <cstdlib>
#include <new>

namespace {

// Null means failure here, whether armed or malloc's own; the throwing forms turn it into
// std::bad_alloc, the nothrow forms hand it on.
void* Allocate(std::size_t size)
{
    if (ThisAllocationFails())
        return nullptr;
    // malloc may answer null for zero bytes, which the callers would take for a failure, so an
    // empty request gets one byte.
    return std::malloc(size == 0 ? 1 : size);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (ThisAllocationFails())
        return nullptr;
    std::size_t align = static_cast<std::size_t>(alignment);
    // The size is rounded up to a multiple of the alignment, as aligned_alloc is specified to
    // want: 20 bytes at 16 become 35 / 16 * 16 = 32.
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

}  // namespace

void* operator new(std::size_t size)
{
    if (void* block = Allocate(size))
        return block;
    // Thrown at the first failure: no new-handler is called and nothing is tried again.
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    if (void* block = Allocate(size))
        return block;
    throw std::bad_alloc();
}

// Must not throw, so it goes to Allocate directly and not through the throwing form.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    if (void* block = AllocateAligned(size, alignment))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    if (void* block = AllocateAligned(size, alignment))
        return block;
    throw std::bad_alloc();
}

// free takes blocks from malloc and aligned_alloc alike, and ignores null, so the delete forms
// need neither size nor alignment.
void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
