#include "processor/AllocationChecker.h"

#include <cstdlib>
#include <iostream>
#include <new>
#include <pthread.h>

std::atomic<int> allocationViolationMode { 1 };

// ThreadSanitizer brings allocation operators of its own, which these would clash with; in
// such a build nothing is replaced and the checker counts nothing.
#if defined (__has_feature)
 #if __has_feature (thread_sanitizer)
  #define ORBISK_KEEP_SYSTEM_ALLOCATION 1
 #endif
#endif
#if defined (__SANITIZE_THREAD__)
 #define ORBISK_KEEP_SYSTEM_ALLOCATION 1
#endif

namespace
{
// Constant-initialised, so reading it never allocates and works during static init.
thread_local ThreadAllocationState threadState;

#if ! defined (ORBISK_KEEP_SYSTEM_ALLOCATION)
enum class Kind { allocation, arrayAllocation, deletion, arrayDeletion };

// Returns true when the caller must throw (mode 2 on an allocation).
bool checkAllowed (Kind kind, std::size_t size) noexcept
{
    auto& state = threadState;
    if (state.allowed.load())
        return false;

    state.violated.store (true);
    state.violationCount.fetch_add (1);

    const auto mode = allocationViolationMode.load();
    if (mode == 1)
    {
        // The stream may allocate: let it, without counting that as another violation.
        state.allowed.store (true);
        switch (kind)
        {
            case Kind::allocation:
                std::cerr << "!!! WARNING: Illegal allocation of " << size << " bytes\n"
                          << "ThreadID: " << reinterpret_cast<const void*> (pthread_self()) << std::endl;
                break;
            case Kind::arrayAllocation:
                std::cerr << "!!! WARNING: Illegal array allocation of " << size << " bytes\n";
                break;
            case Kind::deletion:      std::cerr << "!!! WARNING: Illegal deletion\n"; break;
            case Kind::arrayDeletion: std::cerr << "!!! WARNING: Illegal array deletion\n"; break;
        }
        state.allowed.store (false);
        return false;
    }

    // A deallocation cannot report to its caller: in mode 2 it is counted and the memory freed.
    return mode == 2 && (kind == Kind::allocation || kind == Kind::arrayAllocation);
}
// Exhausted memory is reported the standard way rather than as a null pointer.
void* allocateOrThrow (std::size_t size)
{
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
#endif
} // namespace

ThreadAllocationState& getThreadAllocationState() noexcept { return threadState; }

#if ! defined (ORBISK_KEEP_SYSTEM_ALLOCATION)

// <new> declares the sized forms only when sized deallocation is enabled.
#if ! defined (__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
#endif

// Replaced operators. Built with hidden visibility, so inside the plug-in bundle they serve
// only the bundle's own code and never replace the host's allocator.
void* operator new (std::size_t size)
{
    if (checkAllowed (Kind::allocation, size))
        throw std::bad_alloc();
    return allocateOrThrow (size);
}

void* operator new[] (std::size_t size)
{
    if (checkAllowed (Kind::arrayAllocation, size))
        throw std::bad_alloc();
    return allocateOrThrow (size);
}

// The no-throw forms pass through the same check, so that every allocation made by the
// bundle's code is seen here and none is routed to the host's operators.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (checkAllowed (Kind::allocation, size))
        return nullptr;
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    if (checkAllowed (Kind::arrayAllocation, size))
        return nullptr;
    return std::malloc (size == 0 ? 1 : size);
}

void operator delete (void* p, const std::nothrow_t&) noexcept
{
    checkAllowed (Kind::deletion, 0);
    std::free (p);
}

void operator delete[] (void* p, const std::nothrow_t&) noexcept
{
    checkAllowed (Kind::arrayDeletion, 0);
    std::free (p);
}

void operator delete (void* p) noexcept
{
    checkAllowed (Kind::deletion, 0);
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    checkAllowed (Kind::deletion, 0);
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    checkAllowed (Kind::arrayDeletion, 0);
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    checkAllowed (Kind::arrayDeletion, 0);
    std::free (p);
}

#endif
