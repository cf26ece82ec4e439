#include "address_space_hog.h"

#include <windows.h>

AddressSpaceHog::AddressSpaceHog(std::size_t smallest)
{
    // Reserve the biggest piece that still fits, halving the request each
    // time one fails, down to the smallest size asked for.
    blocks_.reserve(4096);
    for (std::size_t size = std::size_t(1) << 30; size >= smallest && blocks_.size() < blocks_.capacity();) {
        void* block = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
        if (!block) {
            size /= 2;
            continue;
        }
        blocks_.push_back(block);
        taken_ += size;
    }
}

AddressSpaceHog::~AddressSpaceHog()
{
    Release();
}

void AddressSpaceHog::Release()
{
    for (void* block : blocks_)
        VirtualFree(block, 0, MEM_RELEASE);
    blocks_.clear();
    taken_ = 0;
}
