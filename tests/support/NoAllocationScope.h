#pragma once

#include "processor/AllocationChecker.h"

// Forbids allocation on the calling thread for its lifetime, counting silently.
// violations() reports what happened so far; a test asserts it is zero.
class NoAllocationScope
{
public:
    NoAllocationScope()
        : previousMode (allocationViolationMode.exchange (0))
    {
        auto& s = getThreadAllocationState();
        s.violated.exchange (false);
        s.violationCount.exchange (0);
        s.allowed.store (false);
    }

    ~NoAllocationScope()
    {
        getThreadAllocationState().allowed.store (true);
        allocationViolationMode.exchange (previousMode);
    }

    int violations() const noexcept { return getThreadAllocationState().violationCount.load(); }

    NoAllocationScope (const NoAllocationScope&) = delete;
    NoAllocationScope& operator= (const NoAllocationScope&) = delete;

private:
    int previousMode;
};
