#pragma once

#include "dsp/AudioEffect.h"

namespace vlx::ChannelMixer
{
/** Mixing matrix (column-major: m00, m10, m01, m11): new left = m00 L + m01 R,
    new right = m10 L + m11 R. */
template <typename T, int Channels, int Width>
struct DspParameters
{
    using Matrix = Eigen::Matrix<T, Channels, Channels>;
    Matrix matrix = Matrix::Identity();
};

struct DspMeters
{
};

template <typename T, int Channels, int Width>
using EffectBase = AudioEffect<T, DspParameters<T, Channels, Width>, DspMeters, Channels, Width>;

// Mapper interface of the channel mixer.
template <typename T, int Channels, int Width>
class ProcessorParameters : public EffectBase<T, Channels, Width>::ProcessorParameters
{
};

/** Applies a matrix whose entries glide toward their targets with a fixed one-pole step
    (90 % of a step in 480 frames at every rate). Audio thread only; a reset keeps the glide.
*/
template <typename T, int Channels, int Width>
class Algorithm : public EffectBase<T, Channels, Width>::Algorithm
{
    static_assert (Width == 1, "the matrix acts on single-column frames");

public:
    using Frame = Eigen::Array<T, Channels, Width>;
    using Parameters = DspParameters<T, Channels, Width>;
    using Matrix = typename Parameters::Matrix;

    // The 10 ms law at 48 kHz, 1 - 10^(-1/480); deliberately the same at every rate.
    static constexpr T smoothing = static_cast<T> (0.0047855647);

    explicit Algorithm (float rate) : sampleRate (rate) {}

    void process (const Parameters& parameters, DspMeters&, int numFrames, const Frame* const* inputs,
                  Frame* const* outputs, void*, bool snap) override
    {
        target = parameters.matrix.array().isFinite().all() ? parameters.matrix : Matrix::Zero();

        if (snap)
            current = target;

        const auto* in = inputs[0];
        auto* out = outputs[0];

        // Entries whose glide step would leave them where they are need no steps.
        const Matrix stepped = current + smoothing * (target - current);
        if ((stepped.array() == current.array()).all())
        {
            for (int i = 0; i < numFrames; ++i)
                out[i] = (current * in[i].matrix()).array();
            return;
        }

        for (int i = 0; i < numFrames; ++i)
        {
            current += smoothing * (target - current);
            out[i] = (current * in[i].matrix()).array();
        }
    }

    float getSampleRate() const noexcept { return sampleRate; }
    const Matrix& getCurrentMatrix() const noexcept { return current; }

private:
    float sampleRate;
    Matrix target = Matrix::Zero();
    Matrix current = Matrix::Zero();
};

/** Channel-mixer node with one input port and a single Algorithm, rebuilt at every prepare. */
template <typename T, int Channels, int Width>
class Effect : public PreparedAlgorithmEffect<EffectBase<T, Channels, Width>, Algorithm<T, Channels, Width>, "Channel Mixer">
{
public:
    using Effect::PreparedAlgorithmEffect::PreparedAlgorithmEffect;
};

extern template class Algorithm<float, 2, 1>;
extern template class Effect<float, 2, 1>;

} // namespace vlx::ChannelMixer
