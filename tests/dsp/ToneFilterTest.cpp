#include "dsp/ToneFilter.h"

#include "SignalProbe.h"

#include <cmath>
#include <gtest/gtest.h>

using Response = vlx::ToneFilter::Response;

namespace
{
// Steady-state gain (dB) of a filter setting for a sine at `frequency`.
double gainDb (Response response, double sampleRate, float gainDb, float cornerHz, float q, double frequency)
{
    vlx::ToneFilter f;
    f.setResponse (response);
    f.setSampleRate (sampleRate);
    const int n = (int) sampleRate / 2;
    const auto in = signalprobe::sine (frequency, sampleRate, n, 0.25);
    std::vector<float> out (in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = f.process (in[i], gainDb, cornerHz, q);
    const auto tone = signalprobe::measureTone (out, frequency, sampleRate, (std::size_t) n / 2, (std::size_t) n);
    return signalprobe::toDb (tone.amplitude / 0.25);
}
} // namespace

TEST (ToneFilter, ResponsesAtTheirCharacteristicFrequencies)
{
    struct Case
    {
        const char* name;
        Response response;
        double sampleRate;
        float gain, corner, q;
        double frequency, expectedDb, toleranceDb;
    };
    const Case cases[] = {
        { "high shelf +10 low end", Response::highShelf, 44100, 10, 5829, 0.5f, 100, 0.0, 0.1 },
        { "high shelf +10 at corner", Response::highShelf, 44100, 10, 5829, 0.5f, 5829, 5.0, 0.1 },
        { "high shelf +10 above 15k", Response::highShelf, 44100, 10, 5829, 0.5f, 16000, 10.0, 1.0 },
        { "high shelf -10 at corner", Response::highShelf, 48000, -10, 5829, 0.5f, 5829, -5.0, 0.1 },
        { "low shelf +10 low end", Response::lowShelf, 48000, 10, 500, 0.7f, 30, 10.0, 0.2 },
        { "low shelf +10 at corner", Response::lowShelf, 48000, 10, 500, 0.7f, 500, 5.0, 0.1 },
        { "bell +6 at centre", Response::bell, 48000, 6, 1000, 1.0f, 1000, 6.0, 0.05 },
        { "bell +6 far away", Response::bell, 48000, 6, 1000, 1.0f, 50, 0.0, 0.1 },
        { "low-pass Q 0.5 at corner", Response::lowPass, 48000, 0, 2000, 0.5f, 2000, -6.02, 0.05 },
        { "low-pass passband", Response::lowPass, 48000, 0, 2000, 0.5f, 100, 0.0, 0.05 },
        // Trapezoidal integration maps f to tan (pi f / sr): 1 / (1 + (tan 60 / tan 7.5)^2).
        { "low-pass stopband", Response::lowPass, 48000, 0, 2000, 0.5f, 16000, -44.80, 0.1 },
        { "high-pass Q 0.7 at corner", Response::highPass, 96000, 0, 300, 0.7071f, 300, -3.01, 0.05 },
        { "high-pass passband", Response::highPass, 96000, 0, 300, 0.7071f, 5000, 0.0, 0.05 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (gainDb (c.response, c.sampleRate, c.gain, c.corner, c.q, c.frequency), c.expectedDb, c.toleranceDb)
            << c.name;
}

TEST (ToneFilter, FlatSettingsPassTheInputUnchanged)
{
    for (auto response : { Response::bell, Response::lowShelf, Response::highShelf })
    {
        vlx::ToneFilter f;
        f.setResponse (response);
        f.setSampleRate (48000.0);
        const auto in = signalprobe::sine (3100.0, 48000.0, 2000, 0.8);
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR (f.process (in[i], 0.0f, 5000.0f, 0.5f), in[i], 2.0e-6f)
                << "response " << (int) response << " sample " << i;
    }
}

TEST (ToneFilter, CornersAboveNyquistStayFiniteAndStable)
{
    // A 20 kHz corner is above Nyquist at 22.05 and 32 kHz; the filter must stay stable.
    for (double sampleRate : { 22050.0, 32000.0, 44100.0 })
        for (auto response : { Response::highPass, Response::lowShelf, Response::bell, Response::highShelf, Response::lowPass })
        {
            vlx::ToneFilter f;
            f.setResponse (response);
            f.setSampleRate (sampleRate);
            const auto in = signalprobe::sine (1000.0, sampleRate, (int) sampleRate, 1.0);
            float peak = 0.0f;
            bool finite = true;
            for (float x : in)
            {
                const float y = f.process (x, 12.0f, 20000.0f, 0.5f);
                finite = finite && std::isfinite (y);
                peak = std::max (peak, std::abs (y));
            }
            EXPECT_TRUE (finite) << sampleRate << " Hz, response " << (int) response;
            EXPECT_LT (peak, 20.0f) << sampleRate << " Hz, response " << (int) response;
        }
}
