#include "dsp/DiodeClipperModuleDSP.h"

#include "dsp/FastMath.h"

#include <algorithm>
#include <cmath>

namespace vlx
{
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

    return solve (u);
}

template <int N>
bool DiodeClipperModuleDSP<N>::isSteady() const noexcept
{
    return drive.current == drive.target && capacitorScale.current == capacitorScale.target && lowpass.isSteady()
           && highpass.isSteady() && static_cast<double> (lowpass.value()) == circuitLowpass
           && static_cast<double> (highpass.value()) == circuitHighpass && capacitorScale.current == circuitScale;
}

template <int N>
float DiodeClipperModuleDSP<N>::processSteady (float input) noexcept
{
    lowpass.advance();
    highpass.advance();
    return solve (drive.current * input);
}

template <int N>
void DiodeClipperModuleDSP<N>::processSteady (float* samples, int numSamples) noexcept
{
    switch (curve)
    {
        case Curve::cubic:       processSteadyRun<Curve::cubic> (samples, numSamples); break;
        case Curve::foldBack:    processSteadyRun<Curve::foldBack> (samples, numSamples); break;
        case Curve::steppedGain: processSteadyRun<Curve::steppedGain> (samples, numSamples); break;
        case Curve::linear:
        case Curve::none:
        default:                 processSteadyRun<Curve::linear> (samples, numSamples); break;
    }
}

// `solve` per sample with the state in locals; the same arithmetic in the same order.
template <int N>
template <typename DiodeClipperModuleDSP<N>::Curve C>
void DiodeClipperModuleDSP<N>::processSteadyRun (float* samples, int numSamples) noexcept
{
    auto& st = states[static_cast<std::size_t> (C)];
    double a = st.a, b = st.b;
    const double g = gamma, k = kappa, dc = dcCoefficient;
    float dcInput = dcPreviousInput, dcOutput = dcPreviousOutput, voltage = lastVoltage;
    const float gain = drive.current;

    for (int i = 0; i < numSamples; ++i)
    {
        lowpass.advance();
        highpass.advance();

        const float u = gain * samples[i];
        const double ud = u;
        const double e = g * a - (1.0 - g) * (b + ud);
        const double y = 2.0 * curveVoltage (C, e) - e;
        const double aNew = y - (1.0 - g) * (a + b + ud);
        const double bNew = k * b - (1.0 - k) * (g * (aNew + b + ud) + ud + y);
        a = aNew;
        b = bNew;
        if (! (std::isfinite (a) && std::isfinite (b)))
            a = b = 0.0;

        const auto v = static_cast<float> (-(e + y) * 0.5);
        voltage = v;

        const auto d = static_cast<float> (v - dcInput + dc * dcOutput);
        dcInput = v;
        dcOutput = std::isfinite (d) ? d : 0.0f;
        samples[i] = d;
    }

    st.a = a;
    st.b = b;
    dcPreviousInput = dcInput;
    dcPreviousOutput = dcOutput;
    lastVoltage = voltage;
}

template <int N>
float DiodeClipperModuleDSP<N>::solve (float u) noexcept
{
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

template class DiodeClipperModuleDSP<1>;
} // namespace vlx
