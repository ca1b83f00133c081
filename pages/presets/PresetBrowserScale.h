#pragma once

#include "processor/VelnorParameterFloat.h"

// The preset browser's UI-scale rule: a length at scale 1 times the current "uiscale" value,
// in single precision, truncated toward zero; read at every layout and paint, never cached.
namespace PresetBrowserScale
{
inline float get (const VelnorParameterFloat* uiScale) noexcept
{
    return uiScale != nullptr ? uiScale->get() : 1.0f;
}

inline int px (float length, float s) noexcept
{
    return static_cast<int> (length * s);
}

inline int px (float length, const VelnorParameterFloat* uiScale) noexcept
{
    return px (length, get (uiScale));
}
} // namespace PresetBrowserScale
