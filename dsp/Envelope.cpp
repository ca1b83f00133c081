#include "dsp/Envelope.h"

#include "dsp/SameBits.h"
#include "dsp/SampleRateClamp.h"
#include "dsp/FastMath.h"
#include "dsp/SafeValue.h"
#include "dsp/StereoLanes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace vlx::Envelope
{
namespace
{
    constexpr float minimumSeconds = 1.0e-6f;

    // Exponents outside this range only lose precision; 0 would divide by zero.
    float limitExponent (float value) noexcept
    {
        return std::isfinite (value) ? std::clamp (value, 0.01f, 100.0f) : 1.0f;
    }
}

template <typename T, int Channels, int Width>
Algorithm<T, Channels, Width>::Algorithm() noexcept
{
    tune (48000.0f);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::tune (float newSampleRate) noexcept
{
    sampleRate = usableSampleRateOr (newSampleRate);
    setTimes (attackSeconds, releaseSeconds);

    const float c = smoothingCoefficient (0.01f, sampleRate);
    exponent.coefficient = link.coefficient = frequency.coefficient = c;
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::setTimes (float attackTime, float releaseTime) noexcept
{
    attackSeconds = attackTime;
    releaseSeconds = releaseTime;
    attack = envelopeCoefficient (attackSeconds, sampleRate);
    release = envelopeCoefficient (releaseSeconds, sampleRate);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::process (const Parameters& dsp, DspMeters&, int numFrames,
                                             const Frame* const* inputs, Frame* const* outputs, void*, bool snap)
{
    // Laws other than 10 (never written by the mappers) run as the peak law.
    const bool twoStage = dsp.detectorType == twoStageLaw;
    const float toSeconds = twoStage ? 0.0005f : 0.001f;
    const float attackTime = std::max (clampOrLow (dsp.attackMs, 0.0f, 1.0e7f) * toSeconds, minimumSeconds);
    const float releaseTime = std::max (clampOrLow (dsp.releaseMs, 0.0f, 1.0e7f) * toSeconds, minimumSeconds);
    // The coefficients are those of the stored times at the current rate (tuning sets them).
    if (! (sameBits (attackTime, attackSeconds) && sameBits (releaseTime, releaseSeconds)))
        setTimes (attackTime, releaseTime);

    exponent.target = limitExponent (dsp.exponent);
    link.target = clampOrLow (dsp.stereoLinkPercent, 0.0f, 100.0f) * 0.01f;
    // Below Nyquist, so the bilinear section keeps its pole inside the unit circle.
    frequency.target = clampOrLow (dsp.filterFrequency, 0.0f, 0.49f * sampleRate);

    if (snap)
    {
        exponent.snap();
        link.snap();
        frequency.snap();
    }

    const float q = 1.0f / std::max (exponent.current, 0.01f);
    const float radiansPerHz = 6.28318531f / sampleRate;
    const Frame* in = inputs[0];
    Frame* out = outputs[0];

    float lastFrequency = -1.0f, b0 = 1.0f, a1 = -1.0f;

    // The detector's power |y|^q only matters when it beats the decaying hold, release * held.
    // heldPower tracks held^(1/q) in double: exact at every 128th frame, then within the
    // rounding of the hold's own steps. |y| at or below powerLimit * heldPower proves
    // |y|^q <= (1 - 1e-4) release * held, far beyond powf's rounding and that drift, so the
    // max picks release * held exactly as it would have and the power is not taken. A power
    // out of double's range is NaN, which never proves anything.
    const bool powered = q != 1.0f;
    const double inverseQ = 1.0 / static_cast<double> (q);
    if (powered && ! (powerTerms.valid && sameBits (powerTerms.release, release) && sameBits (powerTerms.q, q)))
    {
        powerTerms.releasePower = std::pow (static_cast<double> (release), inverseQ);
        powerTerms.powerLimit = powerTerms.releasePower * std::pow (1.0 - 1.0e-4, inverseQ);
        powerTerms.release = release;
        powerTerms.q = q;
        powerTerms.valid = true;
    }
    const double releasePower = powered ? powerTerms.releasePower : 0.0;
    const double powerLimit = powered ? powerTerms.powerLimit : 0.0;
    double heldPower[static_cast<size_t> (Channels)] {};
    const auto syncHeldPower = [&]
    {
        for (int c = 0; c < Channels; ++c)
        {
            const double h = std::pow (static_cast<double> (held (c)), inverseQ);
            heldPower[c] = std::isfinite (h) ? h : std::numeric_limits<double>::quiet_NaN();
        }
    };
    if (powered)
        syncHeldPower();

    // Smoothers that no longer move (their step rounds to nothing) keep the exponent, link
    // and frequency fixed for the whole call: both channels then step together.
    const auto settled = [] (const OnePoleSmoother& s) { return s.current + s.coefficient * (s.target - s.current) == s.current; };
    if (settled (exponent) && settled (link) && settled (frequency))
    {
        processSettled (numFrames, in, out, twoStage, q, powerLimit, releasePower, heldPower);
        sanitise();
        return;
    }

    for (int i = 0; i < numFrames; ++i)
    {
        const float e = exponent.next();
        const float l = link.next();
        const float f = frequency.next();

        const Frame x = in[i];
        Frame y;
        if (f > 0.0f)
        {
            if (f != lastFrequency)
            {
                const float w = radiansPerHz * f;
                b0 = 2.0f / (w + 2.0f);
                a1 = (w - 2.0f) / (w + 2.0f);
                lastFrequency = f;
            }
            y = b0 * (x1 - x) - a1 * y1;
        }
        else
        {
            // The section's limit at 0 Hz, taken exactly: its pole would sit on the unit
            // circle and let rounding errors drift.
            y = -x;
        }
        x1 = x;
        y1 = y;

        if (powered)
        {
            Frame z;
            bool computed[static_cast<size_t> (Channels)];
            for (int c = 0; c < Channels; ++c)
            {
                const float a = std::abs (y (c));
                computed[c] = ! (static_cast<double> (a) <= powerLimit * heldPower[c]);
                // 0 loses the max to release * held, as the skipped power would have.
                z (c) = computed[c] ? std::pow (a, q) : 0.0f;
            }
            const Frame decayed = release * held;
            held = z.max (decayed);
            // A NaN power sets a NaN hold, and with it a NaN heldPower.
            for (int c = 0; c < Channels; ++c)
                heldPower[c] = computed[c] && ! (z (c) <= decayed (c)) ? static_cast<double> (std::abs (y (c)))
                                                                        : heldPower[c] * releasePower;
            if ((i & 127) == 127)
                syncHeldPower();
        }
        else
        {
            held = y.abs().max (release * held);
        }
        level = held + attack * (level - held);

        Frame detected;
        if (twoStage)
        {
            const Frame p = level * level;
            for (int c = 0; c < Channels; ++c)
                power (c) = p (c) + (power (c) >= p (c) ? release : attack) * (power (c) - p (c));
            detected = power.sqrt();
        }
        else
        {
            detected = level;
        }

        const Frame base = (1.0f - l) * detected + l * 0.5f * (detected (0) + detected (1));
        if (e == 1.0f)
            out[i] = base;
        else
            lanes::storePair (out[i].data(), lanes::power (lanes::loadPair (base.data()), e));
    }

    sanitise();
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::processSettled (int numFrames, const Frame* in, Frame* out, bool twoStage, float q,
                                                    double powerLimit, double releasePower, double* heldPower) noexcept
{
    // The per-frame loop's operations per lane, in its order (channel 0 in lane 0).
    const float e = exponent.current, f = frequency.current;
    const bool filtered = f > 0.0f;
    float b0 = 1.0f, a1 = -1.0f;
    if (filtered)
    {
        const float w = (6.28318531f / sampleRate) * f;
        b0 = 2.0f / (w + 2.0f);
        a1 = (w - 2.0f) / (w + 2.0f);
    }
    const bool powered = q != 1.0f;
    const bool raised = e != 1.0f;

    using Loop = void (Algorithm::*) (int, const Frame*, Frame*, float, double, double, double*, float, float) noexcept;
    static constexpr Loop loops[8] = {
        &Algorithm::processSettledLoop<false, false, false>, &Algorithm::processSettledLoop<false, false, true>,
        &Algorithm::processSettledLoop<false, true, false>,  &Algorithm::processSettledLoop<false, true, true>,
        &Algorithm::processSettledLoop<true, false, false>,  &Algorithm::processSettledLoop<true, false, true>,
        &Algorithm::processSettledLoop<true, true, false>,   &Algorithm::processSettledLoop<true, true, true>
    };
    (this->*loops[(filtered ? 4 : 0) + (powered ? 2 : 0) + (twoStage ? 1 : 0)]) (numFrames, in, out, q, powerLimit,
                                                                                    releasePower, heldPower, b0, a1);

    // The output power feeds nothing back: two frames per register.
    if (raised)
    {
        static_assert (sizeof (Frame) == 2 * sizeof (float), "frames lie side by side");
        float* const values = out[0].data();
        int i = 0;
        for (; i + 2 <= numFrames; i += 2)
            _mm_storeu_ps (values + 2 * i, lanes::powerQuad (_mm_loadu_ps (values + 2 * i), e));
        if (i < numFrames)
            lanes::storePair (values + 2 * i, lanes::power (lanes::loadPair (values + 2 * i), e));
    }
}

template <typename T, int Channels, int Width>
template <bool Filtered, bool Powered, bool TwoStage>
void Algorithm<T, Channels, Width>::processSettledLoop (int numFrames, const Frame* in, Frame* out, float q, double powerLimit,
                                                        double releasePower, double* heldPower, float b0, float a1) noexcept
{
    const float l = link.current;
    const __m128 signBit = _mm_set1_ps (-0.0f);
    const __m128 b0s = _mm_set1_ps (b0), a1s = _mm_set1_ps (a1);
    const __m128 releases = _mm_set1_ps (release), attacks = _mm_set1_ps (attack);
    const __m128 dry = _mm_set1_ps (1.0f - l), shared = _mm_set1_ps (l * 0.5f);
    const __m128d limits = _mm_set1_pd (powerLimit), releasePowers = _mm_set1_pd (releasePower);

    __m128 px = lanes::loadPair (x1.data()), py = lanes::loadPair (y1.data());
    __m128 h = lanes::loadPair (held.data()), lv = lanes::loadPair (level.data()), pw = lanes::loadPair (power.data());
    __m128d hp = _mm_loadu_pd (heldPower);

    for (int i = 0; i < numFrames; ++i)
    {
        const __m128 x = lanes::loadPair (in[i].data());
        const __m128 y = Filtered ? _mm_sub_ps (_mm_mul_ps (b0s, _mm_sub_ps (px, x)), _mm_mul_ps (a1s, py))
                                  : _mm_xor_ps (x, signBit);
        px = x;
        py = y;
        const __m128 a = _mm_andnot_ps (signBit, y);
        const __m128 decayed = _mm_mul_ps (releases, h);

        if constexpr (Powered)
        {
            // Computed where |y| is not proven below the hold (NaN proves nothing).
            const __m128d ad = _mm_cvtps_pd (a);
            const int computed = _mm_movemask_pd (_mm_cmpnle_pd (ad, _mm_mul_pd (limits, hp)));
            if (computed == 0)
            {
                h = _mm_max_ps (decayed, _mm_setzero_ps());
                hp = _mm_mul_pd (hp, releasePowers);
            }
            else
            {
                float z[2], d[2], aa[2];
                double hpl[2];
                lanes::storePair (d, decayed);
                lanes::storePair (aa, a);
                _mm_storeu_pd (hpl, hp);
                for (int c = 0; c < 2; ++c)
                {
                    const bool on = (computed >> c) & 1;
                    z[c] = on ? std::pow (aa[c], q) : 0.0f;
                    hpl[c] = on && ! (z[c] <= d[c]) ? static_cast<double> (aa[c]) : hpl[c] * releasePower;
                }
                h = _mm_max_ps (decayed, lanes::loadPair (z));
                hp = _mm_loadu_pd (hpl);
            }
            if ((i & 127) == 127)
            {
                lanes::storePair (held.data(), h);
                for (int c = 0; c < Channels; ++c)
                {
                    const double s = std::pow (static_cast<double> (held (c)), 1.0 / static_cast<double> (q));
                    heldPower[c] = std::isfinite (s) ? s : std::numeric_limits<double>::quiet_NaN();
                }
                hp = _mm_loadu_pd (heldPower);
            }
        }
        else
        {
            h = _mm_max_ps (decayed, a);
        }
        lv = _mm_add_ps (h, _mm_mul_ps (attacks, _mm_sub_ps (lv, h)));

        __m128 detected = lv;
        if constexpr (TwoStage)
        {
            const __m128 p = _mm_mul_ps (lv, lv);
            const __m128 k = lanes::select (_mm_cmpge_ps (pw, p), releases, attacks);
            pw = _mm_add_ps (p, _mm_mul_ps (k, _mm_sub_ps (pw, p)));
            detected = _mm_sqrt_ps (pw);
        }

        const __m128 sum = _mm_add_ps (detected, _mm_shuffle_ps (detected, detected, _MM_SHUFFLE (3, 2, 0, 1)));
        const __m128 base = _mm_add_ps (_mm_mul_ps (dry, detected), _mm_mul_ps (shared, sum));
        lanes::storePair (out[i].data(), base);
    }

    lanes::storePair (x1.data(), px);
    lanes::storePair (y1.data(), py);
    lanes::storePair (held.data(), h);
    lanes::storePair (level.data(), lv);
    lanes::storePair (power.data(), pw);
    _mm_storeu_pd (heldPower, hp);
}

template <typename T, int Channels, int Width>
void Algorithm<T, Channels, Width>::sanitise() noexcept
{
    constexpr float tiny = 1.0e-30f;
    bool finite = true;
    for (Frame* state : { &x1, &y1, &held, &level, &power })
    {
        finite = finite && state->isFinite().all();
        *state = (state->abs() < tiny).select (Frame::Zero(), *state);
    }

    if (! finite)
        for (Frame* state : { &x1, &y1, &held, &level, &power })
            state->setZero();
}

template class Algorithm<float, 2, 1>;
template class Effect<float, 2, 1>;
} // namespace vlx::Envelope
