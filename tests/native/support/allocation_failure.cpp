/*
 * Keeps one countdown that ThisAllocationFails lowers to find the failing allocation, while the
 * scope objects raise and lower depth counters, so they may nest.
 */
#include "allocation_failure.h"

namespace {

uint32_t countdown = 0;  // allocations left until the failing one; 0: none armed
bool failed = false;
int paused = 0;
int inProduct = 0;

}  // namespace

void ArmAllocationFailure(uint32_t n)
{
    countdown = n;
    failed = false;
}

void DisarmAllocationFailure()
{
    countdown = 0;
}

bool AllocationFailed()
{
    return failed;
}

ProductCall::ProductCall()
{
    ++inProduct;
}

ProductCall::~ProductCall()
{
    --inProduct;
}

AllocationFailurePause::AllocationFailurePause()
{
    ++paused;
}

AllocationFailurePause::~AllocationFailurePause()
{
    --paused;
}

bool ThisAllocationFails()
{
    if (countdown == 0 || inProduct == 0 || paused > 0)
        return false;
    // Armed with 2, the first counted allocation leaves 1 and passes; the second reaches 0 and
    // fails.
    if (--countdown > 0)
        return false;
    failed = true;
    return true;
}
