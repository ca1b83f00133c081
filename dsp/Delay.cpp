#include "dsp/Delay.h"

#include "dsp/SafeValue.h"
#include "dsp/SameBits.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <cmath>

namespace vlx::Delay
{
namespace
{
    constexpr float maxDelayMs = DelayModuleDSP<1>::maxDelayMs;

    // True when the ramp's next step leaves it bit for bit where its first one puts it: from
    // then on every step gives that same value.
    bool depthHolds (const LinearRamp& ramp) noexcept
    {
        LinearRamp probe = ramp;
        const float once = probe.next();
        return sameBits (probe.next(), once);
    }
} // namespace

//==============================================================================
template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm (float rate)
    : sampleRate (rate),
      left (std::make_unique<DelayModuleDSP<1>> (static_cast<double> (rate))),
      right (std::make_unique<DelayModuleDSP<1>> (static_cast<double> (rate))),
      lfo (static_cast<double> (rate))
{
    lfo.setFrequency (1.0f);
    lfo.setPulseWidth (0.5f);
    lfo.setOutputLevel (1.0f);
    lfo.setPolarity (1.0f); // bipolar, -1 at phase 0
    lfo.setPhase (0.0);

    (void) random.next();
    (void) random.next();

    for (auto* line : { left.get(), right.get() })
    {
        line->setDelayType (4.0f);
        line->setGrainSize (100.0f);
        line->setModAmount (10.0f);
    }

    modDepth.step = 200.0f / rate;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::reset()
{
    left->resetLine();
    right->resetLine();
}

template <typename T, int Channels, int Width>
float Algorithm<T, Channels, Width>::tempoOf (const void* context) noexcept
{
    if (context != nullptr)
    {
        if (const auto bpm = static_cast<const juce::AudioPlayHead::PositionInfo*> (context)->getBpm())
        {
            const auto tempo = static_cast<float> (*bpm);
            if (std::isfinite (tempo) && tempo > 0.0f)
                return tempo;
        }
    }
    return 120.0f;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames, const Frame* const* inputs,
                                             Frame* const* outputs, void* context, bool snap)
{
    const float tempo = tempoOf (context);

    // Modes 4 and 5 read four taps around the position, so they keep at least one sample.
    const int previousType = left->getDelayType();
    const float smallestMs = (previousType >= 4 && previousType <= 7) ? std::ceil (1000.0f / sampleRate) : 0.0f;

    const auto type = static_cast<float> (dsp.delayType);
    left->setDelayType (type);
    right->setDelayType (type);

    // Finite and within the line before the callback sees them (it reports them onwards).
    Frame requested;
    for (int c = 0; c < 2; ++c)
        requested (c) = clampOrLow (dsp.useMilliseconds != 0 ? dsp.timeMs[c] : dsp.beats[c] * 60000.0f / tempo, 0.0f, maxDelayMs);

    Frame times = dsp.delayCallback ? dsp.delayCallback (requested, latencyMs) : Frame (requested - latencyMs);

    const float range = clampOrLow (dsp.modRangeMs, 0.0f, maxDelayMs);
    const bool lfoModulation = dsp.delayType >= 2;
    float depthTarget;
    if (lfoModulation)
    {
        const float amount = finiteOrZero (dsp.modAmount) * 0.01f;
        depthTarget = amount * amount;
    }
    else
    {
        depthTarget = finiteOrZero (dsp.grainSpray) * 0.01f;
        const float grainMs = clampOrLow (dsp.grainSize, 0.0f, maxDelayMs);
        left->setGrainSize (grainMs);
        right->setGrainSize (grainMs + 0.1f);
    }

    const float slewRate = dsp.slew ? 0.5f : 0.0f;
    int c = 0;
    for (auto* line : { left.get(), right.get() })
    {
        // A NaN time falls to the smallest delay; infinities clamp to the range ends.
        const float t = std::isnan (times (c)) ? smallestMs : times (c);
        const float depthMs = std::min ({ maxDelayMs - t, t, range });
        line->setModAmount (depthMs > 0.0f ? depthMs : 0.0f);
        line->setDelayAmount (clampOrLow (t, smallestMs, maxDelayMs));
        if (snap)
            line->snapDelay();
        line->setSlewRate (slewRate);
        ++c;
    }

    lfo.setFrequency (dsp.modRate);

    modDepth.target = depthTarget;
    if (snap)
        modDepth.snap();

    const bool invertLeft = dsp.invertLeftModulation;
    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    // Runs: the modulation first, then each line over the whole run (the lines share no
    // state, so the order per sample does not matter). Inputs are read before any output
    // is written, so the buffers may be the same.
    constexpr int maxRun = DelayModuleDSP<1>::maxRun;
    float inputLeft[maxRun], inputRight[maxRun], modLeft[maxRun], modRight[maxRun], outputLeft[maxRun], outputRight[maxRun];
    for (int start = 0; start < numFrames; start += maxRun)
    {
        const int n = std::min (maxRun, numFrames - start);
        if (lfoModulation)
            lfo.nextTriangleRun (modRight, n);
        else
            for (int i = 0; i < n; ++i)
                modRight[i] = random.next();
        int i = 0;
        if (depthHolds (modDepth))
        {
            // The depth sits on a value its step keeps: four frames per register.
            const __m128 depth = _mm_set1_ps (modDepth.next());
            const __m128 flip = _mm_set1_ps (invertLeft ? -0.0f : 0.0f);
            for (; i + 4 <= n; i += 4)
            {
                const __m128 m = _mm_mul_ps (_mm_loadu_ps (modRight + i), depth);
                _mm_storeu_ps (modLeft + i, _mm_xor_ps (m, flip));
                _mm_storeu_ps (modRight + i, m);

                // Non-finite input would sit in a 32 s line (and in the feedback loop): drop it.
                const Frame* frames = in + start + i;
                __m128 a = _mm_movelh_ps (lanes::loadPair (frames[0].data()), lanes::loadPair (frames[1].data()));
                __m128 b = _mm_movelh_ps (lanes::loadPair (frames[2].data()), lanes::loadPair (frames[3].data()));
                a = _mm_and_ps (a, lanes::finiteMask (a));
                b = _mm_and_ps (b, lanes::finiteMask (b));
                _mm_storeu_ps (inputLeft + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
                _mm_storeu_ps (inputRight + i, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
            }
        }
        for (; i < n; ++i)
        {
            const float m = modRight[i] * modDepth.next();
            modLeft[i] = invertLeft ? -m : m;
            modRight[i] = m;
            inputLeft[i] = finiteOrZero (in[start + i] (0));
            inputRight[i] = finiteOrZero (in[start + i] (1));
        }

        left->processRun (inputLeft, modLeft, outputLeft, n);
        right->processRun (inputRight, modRight, outputRight, n);

        i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const __m128 l = _mm_loadu_ps (outputLeft + i), r = _mm_loadu_ps (outputRight + i);
            const __m128 low = _mm_unpacklo_ps (l, r), high = _mm_unpackhi_ps (l, r);
            Frame* frames = out + start + i;
            lanes::storePair (frames[0].data(), low);
            lanes::storePair (frames[1].data(), _mm_movehl_ps (low, low));
            lanes::storePair (frames[2].data(), high);
            lanes::storePair (frames[3].data(), _mm_movehl_ps (high, high));
        }
        for (; i < n; ++i)
        {
            out[start + i] (0) = outputLeft[i];
            out[start + i] (1) = outputRight[i];
        }
    }
}

//==============================================================================
template <typename T, int Channels, int Width>
Effect<T, Channels, Width>::Effect (const juce::String& instanceName, std::shared_ptr<typename Base::ProcessorParameters> mapper)
    : Base (instanceName, std::move (mapper), 1)
{
    this->dspParameters.delayCallback = [] (typename Base::Frame echoMs, float latency) {
        return typename Base::Frame (echoMs - latency);
    };
}

template <typename T, int Channels, int Width>
Effect<T, Channels, Width>::~Effect() = default;

template <typename T, int Channels, int Width>
void Effect<T, Channels, Width>::prepareImpl (const std::vector<float>&, int, bool, float sampleRate)
{
    if (! (std::isfinite (sampleRate) && sampleRate >= 1.0f))
    {
        jassertfalse;
        return;
    }

    algorithm = std::make_unique<AlgorithmType> (sampleRate);
}

template <typename T, int Channels, int Width>
void Effect<T, Channels, Width>::releaseImpl()
{
    Base::releaseImpl();
    algorithm.reset();
}

template <typename T, int Channels, int Width>
void Effect<T, Channels, Width>::onTick()
{
    if (algorithm != nullptr)
        algorithm->onTick (this->dspParameters, this->dspMeters);
}

template <typename T, int Channels, int Width>
typename Effect<T, Channels, Width>::Base::Algorithm* Effect<T, Channels, Width>::getAlgorithm (float sampleRate)
{
    if (algorithm == nullptr)
        return nullptr;

    // Find only: an absent rate counts as no latency (an insertion could allocate here).
    const auto it = latencySamples.find (AlgorithmsByRate<AlgorithmType>::toKey (sampleRate));
    const int samples = it != latencySamples.end() ? it->second : 0;
    algorithm->setLatencyMs (static_cast<float> (samples) * 1000.0f / algorithm->getSampleRate());
    return algorithm.get();
}

template class Algorithm<float, 2, 1>;
template class Effect<float, 2, 1>;
} // namespace vlx::Delay
