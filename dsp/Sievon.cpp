#include "dsp/Sievon.h"

#include "dsp/SampleRateClamp.h"
#include "dsp/FastMath.h"
#include "dsp/SafeValue.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vlx::Sievon
{
template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm()
{
    tune (48000.0f);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::tune (float newSampleRate) noexcept
{
    module.setSampleRate (usableSampleRateOr (newSampleRate));
    const float c = smoothingCoefficient (0.01f, static_cast<float> (module.getSampleRate()));
    for (auto* s : { &frequency, &q, &lowHighMix, &bandMix })
        s->coefficient = c;
    lastFrequency = -1.0f; // coefficients depend on the rate
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::reset()
{
    module.reset();
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
{
    frequency.target = clampOrLow (dsp.frequency, 0.0f, Module::maximumFrequency);
    q.target = clampOrLow (dsp.q, Module::minimumQ, Module::maximumQ);
    lowHighMix.target = clampOrLow (dsp.lowHighMix, -100.0f, 100.0f) * 0.01f;
    bandMix.target = clampOrLow (dsp.bandMix, -100.0f, 100.0f) * 0.01f;

    if (snap)
        for (auto* s : { &frequency, &q, &lowHighMix, &bandMix })
            s->snap();

    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    if (! dsp.enabled)
    {
        if (out != in)
            std::copy (in, in + numFrames, out);
        return;
    }

    // Every smoother on its target: each step would leave it where it is, so the cut-off,
    // Q and mix weights are taken once for the chunk.
    const auto rests = [] (const OnePoleSmoother& s) { return s.current + s.coefficient * (s.target - s.current) == s.current; };
    if (rests (frequency) && rests (q) && rests (lowHighMix) && rests (bandMix))
    {
        const float f = frequency.current;
        const float resonance = q.current;
        const float m = lowHighMix.current;
        const float n = bandMix.current;
        if (f != lastFrequency || resonance != lastQ)
        {
            module.setCoefficients (f, resonance);
            lastFrequency = f;
            lastQ = resonance;
        }
        const float k = module.getDamping();
        const float bandWeight = n <= 0.0f ? (1.0f + n) * k : (1.0f - n) * k + n;
        const float mixWeight = std::min (1.0f, 1.0f - std::max (n, 0.0f) + std::abs (m));
        const float highWeight = std::min (1.0f, 1.0f + m);
        const float lowWeight = std::min (1.0f, 1.0f - m);

        module.processMixedRun (in, out, numFrames, highWeight, lowWeight, mixWeight, bandWeight);

        module.sanitise();
        return;
    }

    for (int i = 0; i < numFrames; ++i)
    {
        const float f = frequency.next();
        const float resonance = q.next();
        const float m = lowHighMix.next();
        const float n = bandMix.next();

        // The tangent only when the smoothed cut-off or Q moved.
        if (f != lastFrequency || resonance != lastQ)
        {
            module.setCoefficients (f, resonance);
            lastFrequency = f;
            lastQ = resonance;
        }

        const auto filtered = module.process (in[i]);
        const float k = module.getDamping();

        const float bandWeight = n <= 0.0f ? (1.0f + n) * k : (1.0f - n) * k + n;
        const float mixWeight = std::min (1.0f, 1.0f - std::max (n, 0.0f) + std::abs (m));
        const Frame mixed = std::min (1.0f, 1.0f + m) * filtered.high + std::min (1.0f, 1.0f - m) * filtered.low;
        out[i] = mixWeight * mixed - bandWeight * filtered.band;
    }

    module.sanitise();
}

template class Algorithm<float, 2, 1>;
template class Effect<float, 2, 1>;
} // namespace vlx::Sievon
