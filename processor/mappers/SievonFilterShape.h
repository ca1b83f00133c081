#pragma once

#include <algorithm>

/** The filter modes' shape law, shared by the audio path's filter mappers and the editor's
    plot of the response: for a mode, a shape (-100..100 %) and the corner spacing, the
    state-variable section's Q and its low/high and band mixes (percent).
*/
namespace SievonFilterShape
{
// "highpass_filter_active" / "lowpass_filter_active" items.
enum Mode : int { slope = 0, reso, notch, combo, scoop };
inline constexpr int numModes = 5;

inline constexpr float butterworthQ = 0.707f;
inline constexpr float comboBaseQ = 0.701f;

struct Setting
{
    float q, lowHighMix, bandMix;
};

// Reso raises the Q above Butterworth for a positive shape and lowers it for a negative one.
constexpr float resoQ (float shape) noexcept
{
    return shape > 0.0f ? butterworthQ + 0.07293f * shape : butterworthQ + 0.00507f * shape;
}

constexpr float comboQ (float shape) noexcept
{
    return shape > 0.0f ? comboBaseQ + 0.03299f * shape : comboBaseQ;
}

/** `spacing` is the reciprocal of half the octaves between the corners (infinite when they
    meet); `isHighpass` picks the side, whose low/high mix has the opposite sign. A mode
    outside the list acts as scoop.
*/
inline Setting settingFor (int mode, float shape, float spacing, bool isHighpass) noexcept
{
    const float sideSign = isHighpass ? 1.0f : -1.0f;
    const float band = -50.0f - 0.5f * shape;

    switch (mode)
    {
        case slope: return { std::min (spacing, 1.0f), sideSign * (50.0f + 0.5f * shape), band };
        case reso:  return { resoQ (shape), sideSign * 100.0f, -100.0f };
        case notch: return { std::max (spacing, 0.5f), 0.0f, band };
        case combo: return { comboQ (shape), sideSign * (shape < 0.0f ? 100.0f + shape : 100.0f), -100.0f };
        default:    return { butterworthQ, 0.0f, band };
    }
}
} // namespace SievonFilterShape
