#pragma once

#include "processor/VelnorParameterFloat.h"

// A length at UI scale 1 and the "uiscale" parameter it follows: its value is the base times
// the current scale in single precision, truncated toward zero, read at every use and never
// cached. Without a parameter the scale is 1.
struct ScaledSize
{
    int base = 0;
    VelnorParameterFloat* scale = nullptr;

    int get() const noexcept
    {
        return scale != nullptr ? static_cast<int> (static_cast<float> (base) * scale->get()) : base;
    }

    operator int() const noexcept { return get(); }
};

// The scale factor a "uiscale" pointer stands for: 1 when it is null.
inline float uiScaleOf (const VelnorParameterFloat* scale) noexcept
{
    return scale != nullptr ? scale->get() : 1.0f;
}

// A length at scale 1 under the rule above.
inline int scaled (int base, const VelnorParameterFloat* scale) noexcept
{
    return static_cast<int> (static_cast<float> (base) * uiScaleOf (scale));
}
