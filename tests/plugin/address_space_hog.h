// Makes memory run out for real: reserves every free piece of the 32-bit
// address space larger than a given size, so that an allocation of at least
// that size fails inside the code under test, then gives it all back.
#pragma once

#include <cstddef>
#include <vector>

class AddressSpaceHog {
public:
    // Blocks of at least smallest bytes are taken; smaller holes stay free,
    // so small allocations (the host's, Wine's own) can still be served.
    explicit AddressSpaceHog(std::size_t smallest);
    ~AddressSpaceHog();
    AddressSpaceHog(const AddressSpaceHog&) = delete;
    AddressSpaceHog& operator=(const AddressSpaceHog&) = delete;

    std::size_t BytesTaken() const { return taken_; }
    void Release();

private:
    std::vector<void*> blocks_;
    std::size_t taken_ = 0;
};
