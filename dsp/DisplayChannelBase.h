#pragma once

#include <atomic>
#include <utility>
#include <vector>

// Root of the display channels; lets owners hold channels of any kind.
class DisplayChannelMutableBase
{
public:
    virtual ~DisplayChannelMutableBase() = default;
};

// A ring of (lower, higher) display pairs, one pair per interval of detector values.
// The audio thread writes (push, reset); the message thread reads (getPair,
// getWriteIndex) at the same time, without a lock: every stored value is an atomic,
// so a reader never sees a torn number, only halves that may come from two frames.
// Derived provides `float toDisplay (float linear) const noexcept`. A one-pair ring keeps
// the interval's linear values and converts them when read: the audio thread, which
// overwrites that pair on every push, then converts nothing.
template <typename Derived>
class DisplayChannelBase : public DisplayChannelMutableBase
{
public:
    // Allocates the ring; ringSize is rounded up to a power of two.
    explicit DisplayChannelBase (int ringSize = 1)
        : values (static_cast<std::size_t> (roundUpToPowerOfTwo (ringSize))),
          mask (static_cast<int> (values.size()) - 1)
    {
    }

    int getRingSize() const noexcept { return mask + 1; }

    // Index of the pair written next; every pair before it (wrapping) is complete.
    int getWriteIndex() const noexcept { return writeIndex.load (std::memory_order_acquire); }

    // The pair at a ring position, wrapped into the ring.
    std::pair<float, float> getPair (int index) const noexcept
    {
        const auto& p = values[static_cast<std::size_t> (index & mask)];
        const float lower = p.lower.load (std::memory_order_relaxed);
        const float higher = p.higher.load (std::memory_order_relaxed);
        return mask == 0 ? displayed (lower, higher) : std::make_pair (lower, higher);
    }

    // The latest complete pair.
    std::pair<float, float> getLatest() const noexcept { return getPair (getWriteIndex() - 1); }

    // Feeds one detector value (linear); stores a pair each time an interval completes.
    void push (float value) noexcept
    {
        if (countdown-- > 1)
        {
            intervalMin = value < intervalMin ? value : intervalMin;
            intervalMax = value > intervalMax ? value : intervalMax;
            return;
        }

        const int index = writeIndex.load (std::memory_order_relaxed);
        storeInterval (index, intervalMin, intervalMax);
        writeIndex.store ((index + 1) & mask, std::memory_order_release);

        countdown = interval;
        intervalMin = intervalMax = value;
    }

    // As push, for a caller that calls publish() after its last push of a chunk. With
    // one-sample intervals on a one-pair ring every push overwrites the single pair, so
    // only the last one is converted to dB, once, in publish(): the pair a reader finds
    // after the chunk is the one push would have left. Other layouts push at once.
    void pushDeferred (float value) noexcept
    {
        if (interval != 1 || mask != 0)
        {
            push (value);
            return;
        }

        pendingMin = intervalMin;
        pendingMax = intervalMax;
        pending = true;
        countdown = interval;
        intervalMin = intervalMax = value;
    }

    // True when pushDeferred holds every value back (one-sample intervals on a one-pair
    // ring): a run of pushes then leaves only its last two values behind.
    bool defersEveryPush() const noexcept { return interval == 1 && mask == 0; }

    // Stores the pair held back by pushDeferred, if any.
    void publish() noexcept
    {
        if (! pending)
            return;
        pending = false;
        const int index = writeIndex.load (std::memory_order_relaxed);
        storeInterval (index, pendingMin, pendingMax);
        writeIndex.store ((index + 1) & mask, std::memory_order_release);
    }

    // Every pair and the open interval to resetLevel; the write position stays.
    void reset() noexcept
    {
        pending = false;
        for (int i = 0; i <= mask; ++i)
            storeInterval (i, resetLevel, resetLevel);
        intervalMin = intervalMax = resetLevel;
        countdown = 0;
    }

    DisplayChannelBase (const DisplayChannelBase&) = delete;
    DisplayChannelBase& operator= (const DisplayChannelBase&) = delete;

protected:
    // Linear level a reset shows. The derived constructor calls reset(): toDisplay
    // needs the derived part.
    float resetLevel = 0.0f;

private:
    struct Pair
    {
        std::atomic<float> lower { 0.0f };
        std::atomic<float> higher { 0.0f };
    };

    static int roundUpToPowerOfTwo (int n) noexcept
    {
        int size = 1;
        while (size < n && size < (1 << 30))
            size <<= 1;
        return size;
    }

    // The ordered display pair of an interval: one conversion when it held a single value
    // (always, at one pair per sample).
    std::pair<float, float> displayed (float minimum, float maximum) const noexcept
    {
        const auto& d = static_cast<const Derived&> (*this);
        const float a = d.toDisplay (minimum);
        const float b = maximum == minimum ? a : d.toDisplay (maximum);
        return { a < b ? a : b, a < b ? b : a };
    }

    void storeInterval (int index, float minimum, float maximum) noexcept
    {
        if (mask == 0)
        {
            store (index, minimum, maximum);
            return;
        }

        const auto pair = displayed (minimum, maximum);
        store (index, pair.first, pair.second);
    }

    void store (int index, float lower, float higher) noexcept
    {
        auto& p = values[static_cast<std::size_t> (index & mask)];
        p.lower.store (lower, std::memory_order_relaxed);
        p.higher.store (higher, std::memory_order_relaxed);
    }


    std::vector<Pair> values;
    const int mask;
    std::atomic<int> writeIndex { 0 };

    // Audio thread only.
    float intervalMin = 0.0f;
    float intervalMax = 0.0f;
    int countdown = 0;
    int interval = 1;
    float pendingMin = 0.0f, pendingMax = 0.0f; // interval held back by pushDeferred
    bool pending = false;
};
