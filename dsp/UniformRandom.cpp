#include "dsp/UniformRandom.h"

#include <chrono>

namespace vlx
{
namespace
{
    std::atomic<bool> overrideActive { false };
    std::atomic<std::uint32_t> overrideNext { 0 };
} // namespace

UniformRandom::ScopedSeed::ScopedSeed (std::uint32_t base) noexcept
{
    overrideNext.store (base);
    overrideActive.store (true);
}

UniformRandom::ScopedSeed::~ScopedSeed()
{
    overrideActive.store (false);
}

std::uint32_t UniformRandom::nextConstructionSeed() noexcept
{
    if (overrideActive.load())
        return overrideNext.fetch_add (1);

    // Low 32 bits of the steady clock's tick count.
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t> (static_cast<std::uint64_t> (ticks));
}
} // namespace vlx
