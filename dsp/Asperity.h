#pragma once

#include "dsp/AudioEffect.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/PoissonNoise.h"
#include "dsp/PolynomialClipper.h"
#include "dsp/SingleAlgorithmEffect.h"
#include "dsp/ToneFilter.h"

#include <array>
#include <cstdint>
#include <limits>

namespace vlx::Asperity
{
/** Character-noise record, filled by its mapper at every 128-frame refresh. */
template <typename T, int Channels, int Width>
struct DspParameters
{
    float amountPercent = 100.0f;     // %, overall amount
    float noiseFilterHz = 100.0f;     // one-pole low-pass on the multiplied noise and saturation
    float bitDepth = 8.0f;            // quantiser: 2^(bits - 1) - 1 steps per polarity
    float amountScale = 0.0f;         // multiplies amountPercent
    float modNoisePercent = 100.0f;   // noise multiplied with the signal
    float hissPercent = 100.0f;       // additive hiss, x 0.0001
    float saturationPercent = 100.0f; // saturation ingredient and output compensation
    float crushPercent = 100.0f;      // quantisation-error ingredient
    float reservedA = 100.0f;         // smoothed, no effect on the sound
    float reservedB = 100.0f;         // smoothed, no effect on the sound
    float emphasisDb = 10.0f;         // pre-emphasis shelf gain; de-emphasis uses the negative
};

struct DspMeters
{
};

template <typename T, int Channels, int Width>
using EffectBase = AudioEffect<T, DspParameters<T, Channels, Width>, DspMeters, Channels, Width>;

template <typename T, int Channels, int Width>
class ProcessorParameters : public EffectBase<T, Channels, Width>::ProcessorParameters
{
};

/** Signal-following Poisson noise, quantiser error, hiss and saturation inside a
    +emphasis / -emphasis high-shelf pair, added to the dry input. Audio thread only.
*/
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1, "the noise runs on stereo float frames");

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;

    static constexpr float emphasisHz = 5829.0f;
    static constexpr float emphasisQ = 0.5f;

    // Set up for 48 kHz with the bell response until the first tuning; builds the clipper.
    Algorithm();

    // Re-tunes smoothers and filters for `sampleRate`; the noise memory and engine carry on.
    void tune (float sampleRate) noexcept;

    // Filter memories, the noise low-pass and the generator survive a graph reset.
    void reset() override {}

    void process (const Parameters& dsp, DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void* context, bool snap) override;

    void onTick (Parameters&, DspMeters&) override {}

    // Restarts the generator (seed 1 at creation); lets tests choose their own sequence.
    void seed (std::uint32_t value) noexcept { noise.seed (value); }

    float getSampleRate() const noexcept { return sampleRate; }
    bool isResting() const noexcept { return resting; }

private:
    enum Smoothed
    {
        amount,
        filterHz,
        modulation,
        saturation,
        crush,
        hiss,
        reservedA,
        reservedB,
        emphasis,
        numSmoothed
    };

    // Block-wide terms of one process call.
    struct Block
    {
        float steps, inverseSteps, saturationPercent, lowpassLimitHz, radiansPerHz;
    };

    // One run of frames; Moving advances the smoothers and re-derives their terms per frame.
    template <bool Moving>
    void run (const Block& block, int numFrames, const Frame* in, Frame* out) noexcept;
    // True when a glide step leaves the smoother's value bit-for-bit where it is.
    static bool isFixedPoint (const OnePoleSmoother& s) noexcept;
    bool isSettled() const noexcept;
    void sanitise() noexcept;
    // True when the full path would hand this block's input on unchanged.
    bool passesThrough (const Frame* in, int numFrames) const noexcept;

    float sampleRate = 48000.0f;
    std::array<OnePoleSmoother, numSmoothed> smoothers {};
    std::array<ToneFilter, 2> preEmphasis {}, deEmphasis {};
    std::array<float, 2> lowpassInput {}, lowpassOutput {};
    PoissonNoise noise;
    PolynomialClipper clipper;

    // Per-frame terms kept while their inputs stay bit-identical (NaN never matches).
    float lastFilterHz = std::numeric_limits<float>::quiet_NaN(), lowpassW = 0.0f, lowpassScale = 0.5f;
    float lastAmount = std::numeric_limits<float>::quiet_NaN(), lastSaturationPercent = 0.0f, compensation = 1.0f;
    bool resting = false; // the last block passed through without running the noise
};

/** The "Noise" node: one Algorithm, re-tuned to the rate it is processed at; the
    generator restarts from seed 1 at every prepare.
*/
template <typename T, int Channels, int Width>
class Effect : public SingleAlgorithmEffect<EffectBase<T, Channels, Width>, Algorithm<T, Channels, Width>, "Asperity">
{
public:
    using Effect::SingleAlgorithmEffect::SingleAlgorithmEffect;

    int getTailSamples (float) override { return 1; }
};

extern template class Algorithm<float, 2, 1>;
extern template class Effect<float, 2, 1>;
} // namespace vlx::Asperity
