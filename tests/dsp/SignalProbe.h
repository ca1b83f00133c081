#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Small measurement helpers for the nonlinear-stage tests: sine input and the level of
// one frequency in a stretch of output (a single DFT bin over whole cycles).
namespace signalprobe
{
constexpr double twoPi = 6.283185307179586;

inline std::vector<float> sine (double frequency, double sampleRate, int numSamples, double amplitude = 1.0)
{
    std::vector<float> out ((std::size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        out[(std::size_t) i] = static_cast<float> (amplitude * std::sin (twoPi * frequency * i / sampleRate));
    return out;
}

// Amplitude and phase (radians, relative to a sine starting at sample 0) of `frequency`
// in x[begin, end), with end trimmed to a whole number of cycles where possible.
struct Tone
{
    double amplitude = 0.0;
    double phase = 0.0;
};

inline Tone measureTone (const std::vector<float>& x, double frequency, double sampleRate, std::size_t begin, std::size_t end)
{
    const double cycles = std::floor ((double) (end - begin) * frequency / sampleRate);
    if (cycles >= 1.0)
        end = begin + (std::size_t) std::llround (cycles * sampleRate / frequency);
    double re = 0.0, im = 0.0;
    for (std::size_t i = begin; i < end; ++i)
    {
        const double w = twoPi * frequency * (double) i / sampleRate;
        re += x[i] * std::sin (w);
        im += x[i] * std::cos (w);
    }
    const double n = (double) (end - begin);
    return { 2.0 * std::hypot (re, im) / n, std::atan2 (im, re) };
}

inline double toDb (double gain) { return 20.0 * std::log10 (std::max (gain, 1.0e-12)); }

inline double rms (const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) (end - begin));
}

inline double mean (const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i)
        sum += x[i];
    return sum / (double) (end - begin);
}

inline float maxAbs (const std::vector<float>& x, std::size_t begin, std::size_t end)
{
    float m = 0.0f;
    for (std::size_t i = begin; i < end; ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}

// Click detector for smooth periodic inputs: the largest ratio of a sample-to-sample step
// to the largest other step within `halfWindow` samples around it. A glide keeps this near
// 1 (the same edge recurs every period); a discontinuity stands out far above it.
inline double clickRatio (const std::vector<float>& x, std::size_t begin, std::size_t end, std::size_t halfWindow)
{
    std::vector<float> steps (x.size(), 0.0f);
    for (std::size_t i = 1; i < x.size(); ++i)
        steps[i] = std::abs (x[i] - x[i - 1]);
    double worst = 0.0;
    for (std::size_t i = std::max<std::size_t> (begin, 1); i < end; ++i)
    {
        float neighbours = 0.0f;
        const std::size_t lo = std::max<std::size_t> (1, i > halfWindow ? i - halfWindow : 1);
        const std::size_t hi = std::min (x.size(), i + halfWindow + 1);
        for (std::size_t j = lo; j < hi; ++j)
            if (j != i)
                neighbours = std::max (neighbours, steps[j]);
        if (neighbours > 0.0f)
            worst = std::max (worst, (double) steps[i] / neighbours);
    }
    return worst;
}

// Variance-equivalent level of x[begin, end) in a band [lowHz, highHz]: the mean over the
// band's DFT bins (Hann windows of `size`) of |X|^2 / sum(w^2). For white noise of variance
// v every band reads v, so two bands compare as a spectrum tilt.
inline double bandVariance (const std::vector<float>& x, double sampleRate, std::size_t begin, std::size_t end,
                            double lowHz, double highHz, std::size_t size = 1024)
{
    std::vector<double> hann (size), cosTable (size), sinTable (size);
    double windowPower = 0.0;
    for (std::size_t i = 0; i < size; ++i)
    {
        hann[i] = 0.5 - 0.5 * std::cos (twoPi * (double) i / (double) size);
        windowPower += hann[i] * hann[i];
        cosTable[i] = std::cos (twoPi * (double) i / (double) size);
        sinTable[i] = std::sin (twoPi * (double) i / (double) size);
    }
    const int firstBin = std::max (1, (int) std::ceil (lowHz * (double) size / sampleRate));
    const int lastBin = std::min ((int) size / 2 - 1, (int) std::floor (highHz * (double) size / sampleRate));
    double total = 0.0;
    int count = 0;
    for (std::size_t start = begin; start + size <= end; start += size)
    {
        for (int k = firstBin; k <= lastBin; ++k, ++count)
        {
            double re = 0.0, im = 0.0;
            for (std::size_t i = 0; i < size; ++i)
            {
                const double v = hann[i] * x[start + i];
                const std::size_t t = ((std::size_t) k * i) % size;
                re += v * cosTable[t];
                im += v * sinTable[t];
            }
            total += (re * re + im * im) / windowPower;
        }
    }
    return count > 0 ? total / count : 0.0;
}
} // namespace signalprobe
