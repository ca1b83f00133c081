#pragma once

#include <atomic>
#include <cstdint>

// Per-thread record kept by the replaced global allocation operators. A thread that must
// not allocate (an audio thread under test) clears `allowed`; every allocation or
// deallocation it then makes is counted and flagged, and reported per the process mode.
struct ThreadAllocationState
{
    std::atomic<bool> allowed { true };
    std::atomic<std::int32_t> violationCount { 0 };
    std::atomic<bool> violated { false };
};

// The calling thread's record, created on first use.
ThreadAllocationState& getThreadAllocationState() noexcept;

// 1: warn on standard error (default); 2: throw std::bad_alloc; anything else: count only.
extern std::atomic<int> allocationViolationMode;
