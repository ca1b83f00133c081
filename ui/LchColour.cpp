#include "ui/LchColour.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float whiteX = 0.95047f;
constexpr float whiteY = 1.0f;
constexpr float whiteZ = 1.08883f;
constexpr float epsilon = 0.008856452f; // 216 / 24389
constexpr float kappaSlope = 7.787037f;
constexpr float labOffset = 16.0f / 116.0f;
constexpr float degreesPerRadian = 57.29578f;
constexpr float radiansPerDegree = 0.017453292f;

float linearise (juce::uint8 channel) noexcept
{
    const auto v = static_cast<float> (channel) / 255.0f;
    return v > 0.04045f ? std::pow ((v + 0.055f) / 1.055f, 2.4f) : v / 12.92f;
}

float labF (float t) noexcept
{
    return t > epsilon ? std::cbrt (t) : kappaSlope * t + labOffset;
}

float labFInverse (float t) noexcept
{
    const auto cube = t * t * t;
    return cube > epsilon ? cube : (t - labOffset) / kappaSlope;
}

juce::uint8 compand (float v) noexcept
{
    v = v > 0.0031308f ? 1.055f * std::pow (v, 1.0f / 2.4f) - 0.055f : 12.92f * v;

    if (! (v > 0.0f)) // also catches NaN
        return 0;
    if (v >= 1.0f)
        return 255;

    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<juce::uint8> (std::nearbyint (v * 255.0f));
}
} // namespace

LchColour LchColour::rgbToLch (juce::Colour colour) noexcept
{
    const auto r = linearise (colour.getRed());
    const auto g = linearise (colour.getGreen());
    const auto b = linearise (colour.getBlue());

    const auto x = 0.4124564f * r + 0.3575761f * g + 0.1804375f * b;
    const auto y = 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
    const auto z = 0.0193339f * r + 0.1191920f * g + 0.9503041f * b;

    const auto fx = labF (x / whiteX);
    const auto fy = labF (y / whiteY);
    const auto fz = labF (z / whiteZ);

    const auto l = 116.0f * fy - 16.0f;
    const auto a = 500.0f * (fx - fy);
    const auto bb = 200.0f * (fy - fz);

    auto hue = std::atan2 (bb, a) * degreesPerRadian;
    if (hue < 0.0f)
        hue += 360.0f;

    return { l, std::sqrt (a * a + bb * bb), hue };
}

juce::Colour LchColour::lchToRgb (float lightness, float chroma, float hueDegrees) noexcept
{
    const auto hueRadians = hueDegrees * radiansPerDegree;
    const auto fy = (lightness + 16.0f) / 116.0f;
    const auto fx = fy + chroma * std::cos (hueRadians) / 500.0f;
    const auto fz = fy - chroma * std::sin (hueRadians) / 200.0f;

    const auto x = labFInverse (fx) * whiteX;
    const auto y = labFInverse (fy);
    const auto z = labFInverse (fz) * whiteZ;

    const auto r = 3.2404542f * x - 1.5371385f * y - 0.4985314f * z;
    const auto g = -0.9692660f * x + 1.8760108f * y + 0.0415560f * z;
    const auto b = 0.0556434f * x - 0.2040259f * y + 1.0572252f * z;

    return juce::Colour (compand (r), compand (g), compand (b));
}

juce::Colour LchColour::colourAtHue (const std::vector<LchColour>& entries, float t)
{
    if (entries.empty())
        return juce::Colours::black;

    const auto wrapHue = [] (float h)
    {
        h = std::fmod (h, 360.0f);
        return h < 0.0f ? h + 360.0f : h;
    };

    if (entries.size() == 1)
        return lchToRgb (entries.front().lightness, entries.front().chroma, wrapHue (entries.front().hue));

    auto x = t < 0.0f ? 0.0f : std::min (t, 1.0f) * 360.0f;
    if (x < entries.front().hue)
        x += 360.0f;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& from = entries[i];
        const auto isWrap = i + 1 == entries.size();
        const auto& to = isWrap ? entries.front() : entries[i + 1];
        const auto end = isWrap ? to.hue + 360.0f : to.hue;

        if (from.hue <= x && x <= end)
        {
            const auto span = end - from.hue;
            const auto d = span > 0.0f ? (x - from.hue) / span : 0.0f;
            return lchToRgb (from.lightness + (to.lightness - from.lightness) * d,
                             from.chroma + (to.chroma - from.chroma) * d,
                             wrapHue (x));
        }
    }

    const auto& last = entries.back();
    return lchToRgb (last.lightness, last.chroma, wrapHue (last.hue));
}
