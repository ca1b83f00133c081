#include "dsp/DiodeClipperModuleDSP.h"

#include "dsp/FastMath.h"
#include "dsp/StereoLanes.h"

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
bool DiodeClipperModuleDSP<N>::pairsWith (const DiodeClipperModuleDSP& other) const noexcept
{
    return curve == other.curve && gamma == other.gamma && kappa == other.kappa && dcCoefficient == other.dcCoefficient
           && drive.current == other.drive.current;
}

template <int N>
void DiodeClipperModuleDSP<N>::processSteadyPair (DiodeClipperModuleDSP& left, DiodeClipperModuleDSP& right, float* pairs,
                                                  int numFrames) noexcept
{
    // The segment clocks of steady glides move, but nothing reads them in the run: the four
    // clocks step side by side, one per lane, as advance() steps each.
    Glide* const glides[4] = { &left.lowpass, &left.highpass, &right.lowpass, &right.highpass };
    __m128 position = _mm_setr_ps (glides[0]->position, glides[1]->position, glides[2]->position, glides[3]->position);
    const __m128 step = _mm_setr_ps (glides[0]->step, glides[1]->step, glides[2]->step, glides[3]->step);
    const __m128 one = _mm_set1_ps (1.0f);
    for (int i = 0; i < numFrames; ++i)
    {
        position = _mm_add_ps (position, step);
        position = _mm_andnot_ps (_mm_cmpge_ps (position, one), position);
    }
    alignas (16) float positions[4];
    _mm_store_ps (positions, position);
    for (std::size_t g = 0; g < 4; ++g)
        glides[g]->position = positions[g];

    switch (left.curve)
    {
        case Curve::cubic:       processSteadyPairRun<Curve::cubic> (left, right, pairs, numFrames); break;
        case Curve::foldBack:    processSteadyPairRun<Curve::foldBack> (left, right, pairs, numFrames); break;
        case Curve::steppedGain: processSteadyPairRun<Curve::steppedGain> (left, right, pairs, numFrames); break;
        case Curve::linear:
        case Curve::none:
        default:                 processSteadyPairRun<Curve::linear> (left, right, pairs, numFrames); break;
    }
}

namespace
{
    // curveVoltage per lane, with the scalar forms' operations in their order.
    template <DiodeClipperModuleDSP<1>::Curve C>
    __m128d curveVoltagePair (__m128d e) noexcept
    {
        using Curve = DiodeClipperModuleDSP<1>::Curve;
        if constexpr (C == Curve::cubic)
        {
            // std::clamp: below -1 gives -1, else above 1 gives 1, else (NaN too) e itself.
            const __m128d one = _mm_set1_pd (1.0), minusOne = _mm_set1_pd (-1.0);
            __m128d c = lanes::select (_mm_cmplt_pd (e, minusOne), minusOne, e);
            c = lanes::select (_mm_cmplt_pd (one, c), one, c);
            return _mm_sub_pd (c, _mm_div_pd (_mm_mul_pd (_mm_mul_pd (c, c), c), _mm_set1_pd (3.0)));
        }
        else if constexpr (C == Curve::foldBack)
        {
            const __m128d u = _mm_add_pd (lanes::abs (e), _mm_set1_pd (24.421609186341314));
            const __m128d u2 = _mm_mul_pd (u, u);
            const __m128d u4 = _mm_mul_pd (u2, u2);
            const __m128d u8 = _mm_mul_pd (u4, u4);
            const __m128d u12 = _mm_mul_pd (u8, u4);
            const __m128d sum = _mm_add_pd (_mm_div_pd (_mm_set1_pd (1.0), u),
                                            _mm_div_pd (_mm_set1_pd (88173368809511392.0), u12));
            return _mm_mul_pd (_mm_mul_pd (e, _mm_set1_pd (0.5)), sum);
        }
        else if constexpr (C == Curve::steppedGain)
        {
            return lanes::pairD (steppedGainVoltage (lanes::lane0 (e)), steppedGainVoltage (lanes::lane1 (e)));
        }
        else
        {
            return _mm_cvtps_pd (_mm_cvtpd_ps (e));
        }
    }
} // namespace

// processSteadyRun on both lanes.
template <int N>
template <typename DiodeClipperModuleDSP<N>::Curve C>
void DiodeClipperModuleDSP<N>::processSteadyPairRun (DiodeClipperModuleDSP& left, DiodeClipperModuleDSP& right,
                                                     float* pairs, int numFrames) noexcept
{
    auto& stateLeft = left.states[static_cast<std::size_t> (C)];
    auto& stateRight = right.states[static_cast<std::size_t> (C)];
    __m128d a = lanes::pairD (stateLeft.a, stateRight.a), b = lanes::pairD (stateLeft.b, stateRight.b);
    const __m128d g = _mm_set1_pd (left.gamma), k = _mm_set1_pd (left.kappa), dc = _mm_set1_pd (left.dcCoefficient);
    const __m128d oneMinusG = _mm_set1_pd (1.0 - left.gamma), oneMinusK = _mm_set1_pd (1.0 - left.kappa);
    const __m128d two = _mm_set1_pd (2.0), half = _mm_set1_pd (0.5);
    __m128 dcInput = lanes::pair (left.dcPreviousInput, right.dcPreviousInput);
    __m128 dcOutput = lanes::pair (left.dcPreviousOutput, right.dcPreviousOutput);
    __m128 voltage = lanes::pair (left.lastVoltage, right.lastVoltage);
    const __m128 gain = _mm_set1_ps (left.drive.current);

    for (int i = 0; i < numFrames; ++i)
    {
        const __m128 u = _mm_mul_ps (gain, lanes::loadPair (pairs + 2 * i));
        const __m128d ud = _mm_cvtps_pd (u);
        const __m128d e = _mm_sub_pd (_mm_mul_pd (g, a), _mm_mul_pd (oneMinusG, _mm_add_pd (b, ud)));
        const __m128d y = _mm_sub_pd (_mm_mul_pd (two, curveVoltagePair<C> (e)), e);
        const __m128d aNew = _mm_sub_pd (y, _mm_mul_pd (oneMinusG, _mm_add_pd (_mm_add_pd (a, b), ud)));
        const __m128d inner = _mm_add_pd (_mm_add_pd (_mm_mul_pd (g, _mm_add_pd (_mm_add_pd (aNew, b), ud)), ud), y);
        const __m128d bNew = _mm_sub_pd (_mm_mul_pd (k, b), _mm_mul_pd (oneMinusK, inner));
        const __m128d finite = _mm_and_pd (lanes::finiteMask (aNew), lanes::finiteMask (bNew));
        a = _mm_and_pd (finite, aNew);
        b = _mm_and_pd (finite, bNew);

        const __m128 v = _mm_cvtpd_ps (_mm_mul_pd (lanes::negate (_mm_add_pd (e, y)), half));
        voltage = v;

        const __m128 d = _mm_cvtpd_ps (_mm_add_pd (_mm_cvtps_pd (_mm_sub_ps (v, dcInput)),
                                                   _mm_mul_pd (dc, _mm_cvtps_pd (dcOutput))));
        dcInput = v;
        dcOutput = _mm_and_ps (lanes::finiteMask (d), d);
        lanes::storePair (pairs + 2 * i, d);
    }

    stateLeft.a = lanes::lane0 (a);
    stateLeft.b = lanes::lane0 (b);
    stateRight.a = lanes::lane1 (a);
    stateRight.b = lanes::lane1 (b);
    left.dcPreviousInput = lanes::lane0 (dcInput);
    right.dcPreviousInput = lanes::lane1 (dcInput);
    left.dcPreviousOutput = lanes::lane0 (dcOutput);
    right.dcPreviousOutput = lanes::lane1 (dcOutput);
    left.lastVoltage = lanes::lane0 (voltage);
    right.lastVoltage = lanes::lane1 (voltage);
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
