#pragma once

#include "processor/VelnorParameterFloat.h"

// The editor's UI-scale rule: widgets hold a pointer to the "uiscale" parameter, and a null
// pointer means a factor of 1. A length at scale 1 becomes the length times the factor in
// single precision, truncated toward zero. Read at every layout and paint, never cached.
namespace UiScale
{
inline float factor (const VelnorParameterFloat* uiScale) noexcept
{
    return uiScale != nullptr ? uiScale->get() : 1.0f;
}

inline int px (float length, float s) noexcept
{
    return static_cast<int> (length * s);
}

inline int px (float length, const VelnorParameterFloat* uiScale) noexcept
{
    return px (length, factor (uiScale));
}
} // namespace UiScale

// A length at scale 1 bound to the "uiscale" parameter it follows; its value is
// UiScale::px of the base at every use.
struct ScaledSize
{
    int base = 0;
    VelnorParameterFloat* scale = nullptr;

    int get() const noexcept { return UiScale::px (static_cast<float> (base), scale); }

    operator int() const noexcept { return get(); }
};
