#include "support/NoAllocationScope.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Keeps the compiler from eliding a new/delete pair.
void* volatile sink = nullptr;

} // namespace

TEST (AllocationChecker, AllowedThreadAllocatesFreelyWithoutViolations)
{
    auto& s = getThreadAllocationState();
    ASSERT_TRUE (s.allowed.load());
    const auto before = s.violationCount.load();
    for (std::size_t size : { 0u, 1u, 24u, 1u << 20 })
    {
        auto* p = ::operator new (size);
        ASSERT_NE (p, nullptr);
        ::operator delete (p);
    }
    EXPECT_EQ (s.violationCount.load(), before);
    EXPECT_FALSE (s.violated.load());
}

TEST (AllocationChecker, CountsPerThreadAndResetsByExchange)
{
    std::int32_t otherThreadCount = -1;
    bool otherThreadAllowed = false;
    std::vector<void*> blocks;
    blocks.reserve (10);
    std::int32_t counted = 0;
    {
        NoAllocationScope scope;
        for (int i = 0; i < 10; ++i)
            blocks.push_back (::operator new (16));
        counted = scope.violations();
    }
    for (auto* p : blocks)
        ::operator delete (p);

    std::thread other ([&] {
        otherThreadCount = getThreadAllocationState().violationCount.load();
        otherThreadAllowed = getThreadAllocationState().allowed.load();
    });
    other.join();
    EXPECT_EQ (counted, 10);
    EXPECT_EQ (otherThreadCount, 0);
    EXPECT_TRUE (otherThreadAllowed);

    auto& s = getThreadAllocationState();
    EXPECT_TRUE (s.violated.exchange (false));
    EXPECT_EQ (s.violationCount.exchange (0), 10);
    EXPECT_FALSE (s.violated.load());
    EXPECT_EQ (s.violationCount.load(), 0);
}

TEST (AllocationChecker, DeletionsCountAsViolations)
{
    auto* p = ::operator new (8);
    auto* q = ::operator new[] (8);
    std::int32_t counted = 0;
    {
        NoAllocationScope scope;
        ::operator delete (p);
        ::operator delete[] (q);
        counted = scope.violations();
    }
    EXPECT_EQ (counted, 2);
}

TEST (AllocationChecker, WarnModeWritesTheMessagesAndStillAllocates)
{
    ::testing::internal::CaptureStderr();
    void* single = nullptr;
    void* array = nullptr;
    {
        NoAllocationScope scope;
        allocationViolationMode.exchange (1);
        single = ::operator new (24);
        array = ::operator new[] (24);
    }
    const auto text = ::testing::internal::GetCapturedStderr();
    ::operator delete (single);
    ::operator delete[] (array);

    EXPECT_NE (single, nullptr);
    EXPECT_NE (array, nullptr);
    EXPECT_NE (text.find ("!!! WARNING: Illegal allocation of 24 bytes\nThreadID: "), std::string::npos) << text;
    EXPECT_NE (text.find ("!!! WARNING: Illegal array allocation of 24 bytes\n"), std::string::npos) << text;
    // Only the single allocation carries a thread line.
    EXPECT_EQ (text.find ("ThreadID"), text.rfind ("ThreadID")) << text;
}

TEST (AllocationChecker, ThrowModeRaisesBadAlloc)
{
    bool threw = false;
    std::int32_t counted = 0;
    {
        NoAllocationScope scope;
        allocationViolationMode.exchange (2);
        try { sink = ::operator new (32); }
        catch (const std::bad_alloc&) { threw = true; }
        counted = scope.violations();
    }
    EXPECT_TRUE (threw);
    EXPECT_EQ (counted, 1);
}
