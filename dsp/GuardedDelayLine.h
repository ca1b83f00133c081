#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace vlx
{
// Power-of-two ring whose reads fade out anything written before the last reset:
// a tap at offset k sounds only once more than k + guardSamples samples have been
// written since, so a reset never has to clear the (possibly 8 MB) buffer.
// T is a float or a small Eigen array (a stereo frame); one fade gain serves all taps.
template <typename T>
class GuardedDelayLine
{
public:
    GuardedDelayLine() = default;

    // Allocates; the length is the smallest power of two above the wanted capacity
    // (at least 2, so the mask and the read clamps stay meaningful). Zeroes the buffer.
    void resize (int capacitySamples)
    {
        const int wanted = capacitySamples > 1 ? capacitySamples : 1;
        int length = 1;
        while (length <= wanted)
            length <<= 1;
        buffer.assign (static_cast<std::size_t> (length), zero());
        mask = length - 1;
        writeIndex = 0;
        resetLine();
    }

    // Wanted capacity for a time in ms: trunc(ms * rate * 0.001).
    static int capacityFor (double maxMs, double rate) noexcept
    {
        return static_cast<int> (maxMs * rate * 0.001);
    }

    void setGuard (int samples, float coefficient) noexcept
    {
        guardSamples = samples;
        fadeCoefficient = coefficient;
    }

    void resetLine() noexcept
    {
        writtenCount = 0;
        fadeTarget = 0.0f;
        fadeGain = 0.0f;
    }

    void write (const T& value) noexcept
    {
        writeIndex = (writeIndex - 1) & mask;
        buffer[static_cast<std::size_t> (writeIndex)] = value;
        ++writtenCount;
    }

    // The sample written k samples ago (k = 0: newest), without the guard.
    const T& tap (int k) const noexcept
    {
        return buffer[static_cast<std::size_t> ((writeIndex + k) & mask)];
    }

    // Guarded tap: steps the shared fade gain once, then scales the stored value. A tap
    // that is not open yet reads silence outright: the gain it shares with an open tap
    // may already be rising, and must not let pre-reset content through.
    T read (int k) noexcept
    {
        const bool open = writtenCount > static_cast<std::uint64_t> (k) + static_cast<std::uint64_t> (guardSamples);
        if (open && fadeGain == 1.0f) // settled: the glide below would leave everything as is
        {
            fadeTarget = 1.0f;
            return tap (k);
        }
        fadeTarget = open ? 1.0f : 0.0f;
        fadeGain += (fadeTarget - fadeGain) * fadeCoefficient;
        if (std::abs (fadeGain - fadeTarget) < 1.0e-4f)
            fadeGain = fadeTarget;
        if (! open)
            return zero();
        return tap (k) * fadeGain;
    }

    // True when every tap up to offset k reads the stored value unscaled and leaves the fade
    // state as it is, so `tap` may stand in for `read`.
    bool isSettledOpen (int k) const noexcept
    {
        return fadeGain == 1.0f && fadeTarget == 1.0f
               && writtenCount > static_cast<std::uint64_t> (k) + static_cast<std::uint64_t> (guardSamples);
    }

    // True when a read of an open tap returns the stored value and leaves the fade as it is.
    bool isFadeSettled() const noexcept { return (fadeGain == 1.0f) & (fadeTarget == 1.0f); }

    // True when every tap from offset k on stays shut for the next `writes` writes and the
    // fade rests at silence: `read` would give zero and leave the fade state as it is.
    bool isSilentFor (int k, int writes) const noexcept
    {
        return fadeGain == 0.0f && fadeTarget == 0.0f
               && writtenCount + static_cast<std::uint64_t> (writes)
                      <= static_cast<std::uint64_t> (k) + static_cast<std::uint64_t> (guardSamples);
    }

    // True when every tap up to offset k is open after the next write, whatever the fade.
    bool isOpenAfterWrite (int k) const noexcept
    {
        return writtenCount + 1 > static_cast<std::uint64_t> (k) + static_cast<std::uint64_t> (guardSamples);
    }

    // The fade of `read` on an open tap, for a tight loop that keeps the state in locals:
    // the same steps, handed back with `setFade`.
    struct OpenFade
    {
        float gain, target, coefficient;

        float apply (float value) noexcept
        {
            if (gain == 1.0f)
            {
                target = 1.0f;
                return value;
            }
            target = 1.0f;
            gain += (target - gain) * coefficient;
            if (std::abs (gain - target) < 1.0e-4f)
                gain = target;
            return value * gain;
        }

        // The steps of `read` on a tap that may still be shut.
        float applyGuarded (float value, bool open) noexcept
        {
            if (open && gain == 1.0f)
            {
                target = 1.0f;
                return value;
            }
            target = open ? 1.0f : 0.0f;
            gain += (target - gain) * coefficient;
            if (std::abs (gain - target) < 1.0e-4f)
                gain = target;
            if (! open)
                return 0.0f;
            return value * gain;
        }
    };

    OpenFade getOpenFade() const noexcept { return { fadeGain, fadeTarget, fadeCoefficient }; }
    void setFade (const OpenFade& fade) noexcept
    {
        fadeGain = fade.gain;
        fadeTarget = fade.target;
    }

    // Direct access for a tight loop over settled taps: write at (index - 1) & mask, read
    // tap k at (index + k) & mask, then hand back the index and the number written.
    T* data() noexcept { return buffer.data(); }
    int getMask() const noexcept { return mask; }
    int getWriteIndex() const noexcept { return writeIndex; }
    void finishRun (int index, int written) noexcept
    {
        writeIndex = index;
        writtenCount += static_cast<std::uint64_t> (written);
    }

    int size() const noexcept { return mask + 1; }
    int getGuardSamples() const noexcept { return guardSamples; }
    float getFadeGain() const noexcept { return fadeGain; }
    std::uint64_t getWrittenCount() const noexcept { return writtenCount; }

private:
    static T zero() noexcept
    {
        if constexpr (std::is_arithmetic_v<T>)
            return T (0);
        else
            return T::Zero();
    }

    std::vector<T> buffer;
    int writeIndex = 0;
    int mask = -1;
    std::uint64_t writtenCount = 0;
    int guardSamples = 0;
    float fadeTarget = 0.0f;
    float fadeGain = 0.0f;
    float fadeCoefficient = 0.0047855647f; // 10 ms at 48 kHz
};
} // namespace vlx
