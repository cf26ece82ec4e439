// Allocation-failure injection for the harnesses: armed with n, the n-th
// allocation through operator new made inside the product's calls (while
// a ProductCall lives) fails (bad_alloc, or null for the nothrow forms), and
// every one after it succeeds again; the harness's own work is never
// failed. The
// harnesses' programs replace operator new (fuzz/replaced_new.cpp); the
// tests' programs do not, and there arming does nothing.
#pragma once

#include <cstdint>

// 0 fails none.
void ArmAllocationFailure(uint32_t n);
void DisarmAllocationFailure();
// Whether an allocation was failed since it was armed.
bool AllocationFailed();

// Around a call of the product's code.
struct ProductCall {
    ProductCall();
    ~ProductCall();
    ProductCall(const ProductCall&) = delete;
    ProductCall& operator=(const ProductCall&) = delete;
};

// While one of these lives inside a ProductCall (the fake host's own work),
// no allocation is counted or failed.
struct AllocationFailurePause {
    AllocationFailurePause();
    ~AllocationFailurePause();
    AllocationFailurePause(const AllocationFailurePause&) = delete;
    AllocationFailurePause& operator=(const AllocationFailurePause&) = delete;
};

// For operator new: counts this allocation; true when it is the one to fail.
bool ThisAllocationFails();
