#include "dsp/DiodeClip.h"

#include "dsp/FastMath.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <cmath>

namespace vlx::DiodeClip
{
namespace
{
    using Curve = DiodeClipperModuleDSP<1>::Curve;
    using Response = ToneFilter::Response;

    constexpr float twoPi = 6.28318530717958f;
    constexpr float smoothingSeconds = 0.01f;

    struct FilterSetting
    {
        Response response;
        float gainDb, frequencyHz, q;
    };

    struct TypeSetting
    {
        Curve curve;
        FilterSetting pre, post;
    };

    constexpr FilterSetting flat { Response::bell, 0.0f, 5000.0f, 0.5f };
    constexpr FilterSetting presence { Response::highShelf, 10.5f, 2000.0f, 1.0f };
    constexpr FilterSetting mellow { Response::lowPass, 0.0f, 2000.0f, 0.5f };
    constexpr FilterSetting muffle { Response::lowPass, 0.0f, 5000.0f, 0.5f };

    constexpr TypeSetting typeSettings[] = {
        { Curve::linear, flat, flat },           // NONE
        { Curve::cubic, flat, flat },            // HOT
        { Curve::foldBack, flat, flat },         // CRUNCH
        { Curve::steppedGain, flat, flat },      // BITE
        { Curve::cubic, presence, mellow },      // WARM
        { Curve::foldBack, muffle, muffle },     // DARK
        { Curve::steppedGain, presence, mellow } // DIRTY
    };
    constexpr unsigned int numTypes = sizeof (typeSettings) / sizeof (typeSettings[0]);

    float dbToGain (float db) noexcept { return std::pow (10.0f, db * 0.05f); }
} // namespace

template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm()
{
    // Smoothers start at 0 and take their targets on the first call, where the effect
    // template sets snap.
    outputGain.current = outputGain.target = 1.0f;
    for (auto* bank : { &preFilters, &postFilters })
        for (auto& f : *bank)
        {
            f.setResponse (Response::bell);
            f.setSampleRate (sampleRate);
        }
    tune (sampleRate);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::tune (float rate) noexcept
{
    sampleRate = rate;
    for (auto& m : modules)
        m.setSampleRate (rate);
    for (auto* bank : { &preFilters, &postFilters })
        for (auto& f : *bank)
            f.setSampleRate (rate);
    highpassInput.fill (0.0f);
    highpassOutput.fill (0.0f);
    outputGain.step = 100.0f / rate;
    const float c = smoothingCoefficient (smoothingSeconds, rate);
    for (auto& s : smoothers)
        s.coefficient = c;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::snapSettings() noexcept
{
    outputGain.snap();
    for (auto& s : smoothers)
        s.snap();
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::reset()
{
    for (auto& m : modules)
        m.reset();
    for (auto* bank : { &preFilters, &postFilters })
        for (auto& f : *bank)
            f.reset();
    highpassInput.fill (0.0f);
    highpassOutput.fill (0.0f);
    snapSettings();
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::applyTypeSettings (unsigned int type) noexcept
{
    const auto curve = type < numTypes ? typeSettings[type].curve : Curve::linear;
    for (auto& m : modules)
        m.selectCurve (curve);

    // Types beyond the table run the linear circuit and leave the filters as they were.
    if (type >= numTypes)
        return;

    // A response set again would only throw away the filters' cached coefficients.
    const auto& setting = typeSettings[type];
    for (std::size_t c = 0; c < 2; ++c)
    {
        if (preFilters[c].getResponse() != setting.pre.response)
            preFilters[c].setResponse (setting.pre.response);
        if (postFilters[c].getResponse() != setting.post.response)
            postFilters[c].setResponse (setting.post.response);
    }
    smoothers[preGain].target = setting.pre.gainDb;
    smoothers[preFrequency].target = setting.pre.frequencyHz;
    smoothers[preQ].target = setting.pre.q;
    smoothers[postGain].target = setting.post.gainDb;
    smoothers[postFrequency].target = setting.post.frequencyHz;
    smoothers[postQ].target = setting.post.q;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
{
    applyTypeSettings (dsp.clipperType);

    const float drive = driveGain.get (std::clamp (dsp.driveDb, -12.0f, 24.0f), dbToGain);
    const float capacitorScale = std::clamp (dsp.capacitorScalePercent, 0.0f, 100.0f) * 0.01f;
    for (auto& m : modules)
        m.setTargets (drive, dsp.lowpassHz, dsp.highpassHz, capacitorScale, snap);

    // The output gain is unlimited in dB; +-200 dB keeps it finite.
    outputGain.target = outputGainTarget.get (std::clamp (dsp.outputGainDb, -200.0f, 200.0f), dbToGain);
    // Unlimited above 0 except by Nyquist: a negative or above-Nyquist corner would make
    // the bilinear high-pass unstable or meaningless.
    smoothers[outputHighpass].target = std::clamp (dsp.highpassHz, 0.0f, 0.49f * sampleRate);

    if (snap)
        snapSettings();

    const float radiansPerHz = twoPi / sampleRate;
    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    if (isSteady())
        processSteady (in, out, numFrames, radiansPerHz);
    else
        processGliding (in, out, numFrames, radiansPerHz);

    for (std::size_t c = 0; c < 2; ++c)
    {
        preFilters[c].sanitise();
        postFilters[c].sanitise();
        if (! (std::isfinite (highpassInput[c]) && std::isfinite (highpassOutput[c])))
            highpassInput[c] = highpassOutput[c] = 0.0f;
    }
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::processGliding (const Frame* in, Frame* out, int numFrames, float radiansPerHz) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        const float gain = outputGain.next();
        for (auto& s : smoothers)
            s.next();

        const auto& pre = preFilters[0].coefficientsFor (smoothers[preGain].current, smoothers[preFrequency].current,
                                                         smoothers[preQ].current);
        const auto& post = postFilters[0].coefficientsFor (smoothers[postGain].current, smoothers[postFrequency].current,
                                                           smoothers[postQ].current);
        const float w = smoothers[outputHighpass].current * radiansPerHz;
        const float inverse = 1.0f / (w + 2.0f);
        const float pole = (w - 2.0f) * inverse;

        const Frame frame = in[i];
        Frame result;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto c = (std::size_t) ch;
            const float t = preFilters[c].process (frame (ch), pre);
            const float d = modules[c].process (t);
            const float q = gain * postFilters[c].process (d, post);
            const float z = 2.0f * (q - highpassInput[c]) * inverse - pole * highpassOutput[c];
            highpassInput[c] = q;
            highpassOutput[c] = z;
            result (ch) = z;
        }
        out[i] = result;
    }
}

template <typename T, int Channels, int Width>
bool Algorithm<T, Channels, Width>::isSteady() const noexcept
{
    if (outputGain.current != outputGain.target || ! modules[0].isSteady() || ! modules[1].isSteady())
        return false;
    for (const auto& s : smoothers)
        if (s.current != s.target)
            return false;
    return true;
}

// The gliding loop with every control at rest: the smoothers' steps would leave them as
// they are, so the coefficients are taken once; the signal arithmetic is the same. The
// channels share nothing but those coefficients, so each runs through a stage at a time.
template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::processSteady (const Frame* in, Frame* out, int numFrames, float radiansPerHz) noexcept
{
    const float gain = outputGain.current;
    const auto pre = preFilters[0].coefficientsFor (smoothers[preGain].current, smoothers[preFrequency].current,
                                                    smoothers[preQ].current);
    const auto post = postFilters[0].coefficientsFor (smoothers[postGain].current, smoothers[postFrequency].current,
                                                      smoothers[postQ].current);
    const float w = smoothers[outputHighpass].current * radiansPerHz;
    const float inverse = 1.0f / (w + 2.0f);
    const float pole = (w - 2.0f) * inverse;

    constexpr int runLength = 128;

    if (modules[0].pairsWith (modules[1]))
    {
        // Both channels at once, one per lane, stage by stage over a run of interleaved pairs.
        static_assert (sizeof (Frame) == 2 * sizeof (float), "frames are two packed floats");
        float pairs[2 * runLength];
        const __m128 gainLanes = _mm_set1_ps (gain), inverseLanes = _mm_set1_ps (inverse), poleLanes = _mm_set1_ps (pole);
        const __m128 two = _mm_set1_ps (2.0f);
        __m128 hpInput = lanes::pair (highpassInput[0], highpassInput[1]);
        __m128 hpOutput = lanes::pair (highpassOutput[0], highpassOutput[1]);

        for (int start = 0; start < numFrames; start += runLength)
        {
            const int n = std::min (runLength, numFrames - start);
            ToneFilter::Pair preFilter (preFilters[0], preFilters[1], pre);
            for (int i = 0; i < n; ++i)
                lanes::storePair (pairs + 2 * i, preFilter.process (lanes::loadPair (in[start + i].data())));
            preFilter.store();

            Module::processSteadyPair (modules[0], modules[1], pairs, n);

            ToneFilter::Pair postFilter (postFilters[0], postFilters[1], post);
            for (int i = 0; i < n; ++i)
            {
                const __m128 q = _mm_mul_ps (gainLanes, postFilter.process (lanes::loadPair (pairs + 2 * i)));
                const __m128 z = _mm_sub_ps (_mm_mul_ps (_mm_mul_ps (two, _mm_sub_ps (q, hpInput)), inverseLanes),
                                             _mm_mul_ps (poleLanes, hpOutput));
                hpInput = q;
                hpOutput = z;
                lanes::storePair (out[start + i].data(), z);
            }
            postFilter.store();
        }

        highpassInput = { lanes::lane0 (hpInput), lanes::lane1 (hpInput) };
        highpassOutput = { lanes::lane0 (hpOutput), lanes::lane1 (hpOutput) };
        return;
    }

    float run[runLength];

    for (std::size_t c = 0; c < 2; ++c)
    {
        const int ch = static_cast<int> (c);
        auto& preFilter = preFilters[c];
        auto& postFilter = postFilters[c];
        float hpInput = highpassInput[c], hpOutput = highpassOutput[c];

        for (int start = 0; start < numFrames; start += runLength)
        {
            const int n = std::min (runLength, numFrames - start);
            for (int i = 0; i < n; ++i)
                run[i] = preFilter.process (in[start + i] (ch), pre);

            modules[c].processSteady (run, n);

            for (int i = 0; i < n; ++i)
            {
                const float q = gain * postFilter.process (run[i], post);
                const float z = 2.0f * (q - hpInput) * inverse - pole * hpOutput;
                hpInput = q;
                hpOutput = z;
                out[start + i] (ch) = z;
            }
        }

        highpassInput[c] = hpInput;
        highpassOutput[c] = hpOutput;
    }
}

template class Algorithm<float, 2, 1>;
template class Effect<float, 2, 1>;
} // namespace vlx::DiodeClip
