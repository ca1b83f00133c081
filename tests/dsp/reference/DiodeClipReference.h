#pragma once

// The diode clipper (module and algorithm) as it was before its steady path: the slow
// reference that the optimised form must match sample for sample.
#include "dsp/DiodeClip.h"

#include "dsp/LinearRamp.h"
#include "dsp/ModuleDSPBase.h"

#include <array>
#include <cstddef>

namespace reference::diodeclip
{
using namespace ::vlx;
// One channel of the clipping circuit: a source resistor with a coupling capacitor into a
// capacitor and a nonlinear element to ground, solved per sample as a wave digital filter
// in closed form, followed by a 20 Hz DC blocker. Only N = 1 is used.
template <int N>
class DiodeClipperModuleDSP : public ModuleDSPBase<N, DiodeClipperModuleDSP<N>>
{
    static_assert (N == 1, "the circuit is one channel; stereo uses two modules");

public:
    enum class Curve
    {
        linear,
        cubic,
        foldBack,
        steppedGain,
        none   // nothing selected yet
    };

    static constexpr int numCurves = 4;

    // w(e): voltage across the nonlinear element for an incident wave e.
    static double curveVoltage (Curve curve, double e) noexcept;

    // Builds the descriptive tables; allocates.
    explicit DiodeClipperModuleDSP (double rate = 48000.0);

    // Sets ramp and glide steps and the DC-blocker coefficient for the rate.
    void setSampleRate (double rate) noexcept;

    // Switching to a different curve clears every circuit's wave states.
    void selectCurve (Curve curve) noexcept;
    Curve getCurve() const noexcept { return curve; }

    // Targets: linear drive, circuit corners (Hz) and capacitor scale (0..1).
    void setTargets (float drive, float lowpassHz, float highpassHz, float capacitorScale, bool snap) noexcept;

    // One sample of the (already pre-filtered) input; returns the DC-blocked circuit voltage.
    float process (float input) noexcept;

    // Clears the current circuit's wave states and the DC blocker; ramps and glides stay.
    void reset() noexcept;

    // Last circuit voltage before the DC blocker.
    float getCircuitVoltage() const noexcept { return lastVoltage; }

    float getDrive() const noexcept { return drive.current; }
    float getLowpassHz() const noexcept { return lowpass.value(); }
    float getHighpassHz() const noexcept { return highpass.value(); }

private:
    // A corner frequency that arrives as straight segments of fixed duration.
    struct Glide
    {
        float start = 0.0f, end = 0.0f, target = 0.0f, position = 0.0f, step = 0.0f;

        void snapTo (float value) noexcept
        {
            start = end = target = value;
            position = 0.0f;
        }

        float next() noexcept
        {
            position += step;
            if (position >= 1.0f)
            {
                start = end;
                end = target;
                position = 0.0f;
            }
            return value();
        }

        float value() const noexcept { return start + position * (end - start); }
    };

    struct WaveState
    {
        double a = 0.0, b = 0.0;
    };

    float cornerLimitHz() const noexcept;
    void updateCircuit (double lowpassHz, double highpassHz, float scale) noexcept;

    LinearRamp drive, capacitorScale;
    Glide lowpass, highpass;
    std::array<WaveState, numCurves> states {};
    Curve curve = Curve::none;

    // Circuit coefficients and the settings they were computed for (recomputed only when a
    // glide or the capacitor ramp moves).
    double gamma = 0.5, kappa = 0.5;
    double circuitLowpass = -1.0, circuitHighpass = -1.0;
    float circuitScale = -1.0f;

    double dcCoefficient = 0.0;
    float dcPreviousInput = 0.0f, dcPreviousOutput = 0.0f;
    float lastVoltage = 0.0f;
};

} // namespace reference::diodeclip


#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace reference::diodeclip
{
using namespace ::vlx;
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double capacitorBase = 1.0e-6;   // farad
    constexpr float log2Of10 = 3.32192809f;

    double cubicVoltage (double e) noexcept
    {
        const double c = std::clamp (e, -1.0, 1.0);
        return c - c * c * c / 3.0;
    }

    double foldBackVoltage (double e) noexcept
    {
        const double u = std::abs (e) + 24.421609186341314;
        const double u2 = u * u;
        const double u4 = u2 * u2;
        const double u8 = u4 * u4;
        const double u12 = u8 * u4;
        return (e * 0.5) * (1.0 / u + 88173368809511392.0 / u12);
    }

    double steppedGainVoltage (double e) noexcept
    {
        const double m = std::abs (e);
        const double m58 = std::pow (m, 5.8);
        const double low = m58 / (m58 + 2.5118864315095775e-12);
        const double high = m58 / (m58 + 0.018197008586099829);
        return e * (0.63095734448019325 + 0.36904265551980675 * low - 0.49881276637272776 * high);
    }
} // namespace

template <int N>
double DiodeClipperModuleDSP<N>::curveVoltage (Curve c, double e) noexcept
{
    switch (c)
    {
        case Curve::cubic:       return cubicVoltage (e);
        case Curve::foldBack:    return foldBackVoltage (e);
        case Curve::steppedGain: return steppedGainVoltage (e);
        case Curve::linear:
        case Curve::none:
        default:                 return static_cast<double> (static_cast<float> (e));
    }
}

template <int N>
DiodeClipperModuleDSP<N>::DiodeClipperModuleDSP (double rate)
{
    this->addInput ("Input");
    this->addOutput ("Output");
    this->addParameter ("Drive", "", 0.0f, 16.0f, 1.0f);
    this->addParameter ("Lowpass Freq", "Hz", 10.0f, 20000.0f, 20000.0f);
    this->addParameter ("Highpass Freq", "Hz", 10.0f, 20000.0f, 10.0f);
    this->addParameter ("Capacitor Scale", "", 0.0f, 1.0f, 1.0f);

    // Start at the parameter defaults rather than 0 Hz, so a first block without snap
    // never meets a zero corner (an infinite resistor).
    drive.current = drive.target = 1.0f;
    capacitorScale.current = capacitorScale.target = 1.0f;
    lowpass.snapTo (20000.0f);
    highpass.snapTo (10.0f);

    setSampleRate (rate);
}

template <int N>
void DiodeClipperModuleDSP<N>::setSampleRate (double rate) noexcept
{
    this->sampleRate = rate > 0.0 ? rate : 48000.0;
    circuitLowpass = -1.0; // recompute for the new rate
    const auto step = static_cast<float> (100.0 / this->sampleRate);
    drive.step = capacitorScale.step = step;
    lowpass.step = highpass.step = step;
    dcCoefficient = static_cast<double> (fastExp (static_cast<float> (-pi * 20.0 / this->sampleRate)));
}

template <int N>
float DiodeClipperModuleDSP<N>::cornerLimitHz() const noexcept
{
    // The circuit's corners stay below Nyquist at every rate (22.05 kHz included).
    return std::min (20000.0f, static_cast<float> (0.49 * this->sampleRate));
}

template <int N>
void DiodeClipperModuleDSP<N>::selectCurve (Curve c) noexcept
{
    if (c == curve)
        return;
    curve = c;
    states.fill ({});
}

template <int N>
void DiodeClipperModuleDSP<N>::setTargets (float driveGain, float lowpassHz, float highpassHz,
                                           float scale, bool snap) noexcept
{
    const float limit = cornerLimitHz();
    drive.target = std::max (driveGain, 0.0f);
    lowpass.target = std::clamp (lowpassHz, 10.0f, limit);
    highpass.target = std::clamp (highpassHz, 10.0f, limit);
    capacitorScale.target = std::clamp (scale, 0.0f, 1.0f);

    if (snap)
    {
        drive.snap();
        capacitorScale.snap();
        lowpass.snapTo (lowpass.target);
        highpass.snapTo (highpass.target);
    }
}

template <int N>
float DiodeClipperModuleDSP<N>::process (float input) noexcept
{
    const double lp = lowpass.next();
    const double hp = highpass.next();
    const float scale = capacitorScale.next();
    const float u = drive.next() * input;

    if (lp != circuitLowpass || hp != circuitHighpass || scale != circuitScale)
        updateCircuit (lp, hp, scale);

    auto& st = states[static_cast<std::size_t> (curve == Curve::none ? Curve::linear : curve)];
    const double ud = u;
    const double e = gamma * st.a - (1.0 - gamma) * (st.b + ud);
    const double y = 2.0 * curveVoltage (curve, e) - e;
    const double aNew = y - (1.0 - gamma) * (st.a + st.b + ud);
    const double bNew = kappa * st.b - (1.0 - kappa) * (gamma * (aNew + st.b + ud) + ud + y);
    st.a = aNew;
    st.b = bNew;
    if (! (std::isfinite (st.a) && std::isfinite (st.b)))
        st = {};

    const auto v = static_cast<float> (-(e + y) * 0.5);
    lastVoltage = v;

    const auto d = static_cast<float> (v - dcPreviousInput + dcCoefficient * dcPreviousOutput);
    dcPreviousInput = v;
    dcPreviousOutput = std::isfinite (d) ? d : 0.0f;
    return d;
}

template <int N>
void DiodeClipperModuleDSP<N>::updateCircuit (double lp, double hp, float scale) noexcept
{
    circuitLowpass = lp;
    circuitHighpass = hp;
    circuitScale = scale;

    const double sr = this->sampleRate;
    const double c = static_cast<double> (static_cast<float> (capacitorBase) * fastExp2 (-scale * log2Of10));
    const double r = 1.0 / (2.0 * pi * lp * c);
    const double rs = r * (1.0 + pi * hp / sr);
    const double g1 = 1.0 / rs;
    const double gc = 2.0 * sr * c;
    gamma = gc / (g1 + gc);
    kappa = r * g1;
}

template <int N>
void DiodeClipperModuleDSP<N>::reset() noexcept
{
    states[static_cast<std::size_t> (curve == Curve::none ? Curve::linear : curve)] = {};
    dcPreviousInput = dcPreviousOutput = 0.0f;
    lastVoltage = 0.0f;
}

} // namespace reference::diodeclip


#include "dsp/AudioEffect.h"
#include "dsp/LinearRamp.h"
#include "dsp/OnePoleSmoother.h"
#include "dsp/SingleAlgorithmEffect.h"
#include "dsp/ToneFilter.h"

#include <array>

namespace reference::diodeclip
{
using namespace ::vlx;
enum ClipperType : unsigned int
{
    none = 0,
    hot = 1,
    crunch = 2,
    bite = 3,
    warm = 4,
    dark = 5,
    dirty = 6
};

/** Diode-clipper record, filled by its mapper at every 128-frame refresh. */
template <typename T, int Channels, int Width>
struct DspParameters
{
    float driveDb = 0.0f;                  // -12 .. 24
    float outputGainDb = 0.0f;
    float lowpassHz = 20000.0f;            // circuit low-pass corner, 10 .. 20000
    float highpassHz = 10.0f;              // circuit coupling corner and output high-pass
    float capacitorScalePercent = 100.0f;  // 1 uF x 10^(-percent / 100); inaudible
    unsigned int clipperType = hot;        // ClipperType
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

/** Stereo drive stage: pre tone filter, clipping circuit (one module per channel), DC
    blocker, post tone filter, output gain and a first-order high-pass. Audio thread only.
*/
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
    static_assert (std::is_same_v<T, float> && Channels == 2 && Width == 1, "the clipper runs on stereo float frames");

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;
    using Module = DiodeClipperModuleDSP<1>;

    // Set up for 48 kHz; every control takes its target on the first (snapped) call.
    Algorithm();

    void tune (float sampleRate) noexcept;

    // Clears circuit, DC blockers, filters and the output high-pass; output gain, output
    // high-pass frequency and filter settings jump to their targets.
    void reset() override;

    void process (const Parameters& dsp, DspMeters& meters, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void* context, bool snap) override;

    void onTick (Parameters&, DspMeters&) override {}

    const Module& getModule (int channel) const noexcept { return modules[(std::size_t) channel]; }

private:
    enum Smoothed
    {
        preGain,
        preFrequency,
        preQ,
        postGain,
        postFrequency,
        postQ,
        outputHighpass,
        numSmoothed
    };

    void applyTypeSettings (unsigned int type) noexcept;
    void snapSettings() noexcept;

    float sampleRate = 48000.0f;
    std::array<Module, 2> modules;
    std::array<ToneFilter, 2> preFilters {}, postFilters {};
    std::array<OnePoleSmoother, numSmoothed> smoothers {};
    LinearRamp outputGain;
    std::array<float, 2> highpassInput {}, highpassOutput {};
};

/** The "Diode Clipper" node: one Algorithm, re-tuned to the rate it is processed at. */
template <typename T, int Channels, int Width>
class Effect : public SingleAlgorithmEffect<EffectBase<T, Channels, Width>, Algorithm<T, Channels, Width>, "DiodeClip">
{
public:
    using Effect::SingleAlgorithmEffect::SingleAlgorithmEffect;
};

} // namespace reference::diodeclip


#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace reference::diodeclip
{
using namespace ::vlx;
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

    const auto& setting = typeSettings[type];
    for (std::size_t c = 0; c < 2; ++c)
    {
        preFilters[c].setResponse (setting.pre.response);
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

    const float drive = dbToGain (std::clamp (dsp.driveDb, -12.0f, 24.0f));
    const float capacitorScale = std::clamp (dsp.capacitorScalePercent, 0.0f, 100.0f) * 0.01f;
    for (auto& m : modules)
        m.setTargets (drive, dsp.lowpassHz, dsp.highpassHz, capacitorScale, snap);

    // The output gain is unlimited in dB; +-200 dB keeps it finite.
    outputGain.target = dbToGain (std::clamp (dsp.outputGainDb, -200.0f, 200.0f));
    // Unlimited above 0 except by Nyquist: a negative or above-Nyquist corner would make
    // the bilinear high-pass unstable or meaningless.
    smoothers[outputHighpass].target = std::clamp (dsp.highpassHz, 0.0f, 0.49f * sampleRate);

    if (snap)
        snapSettings();

    const float radiansPerHz = twoPi / sampleRate;
    const Frame* in = inputs[0];
    Frame* out = outputs[0];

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

    for (std::size_t c = 0; c < 2; ++c)
    {
        preFilters[c].sanitise();
        postFilters[c].sanitise();
        if (! (std::isfinite (highpassInput[c]) && std::isfinite (highpassOutput[c])))
            highpassInput[c] = highpassOutput[c] = 0.0f;
    }
}

} // namespace reference::diodeclip
