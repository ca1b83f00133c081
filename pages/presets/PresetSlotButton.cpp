#include "pages/presets/PresetSlotButton.h"

#include "ui/VelnorColourIds.h"

#include <cmath>

namespace
{
int textWidth (const juce::Font& font, const juce::String& text)
{
    return static_cast<int> (std::ceil (font.getStringWidthFloat (text)));
}
} // namespace

//==============================================================================
PresetSlotButton::PresetSlotButton (VelnorParameterFloat* scale)
    : FilledButton ("SLOT", scale)
{
}

PresetSlotButton::~PresetSlotButton() = default;

void PresetSlotButton::paintContent (juce::Graphics& g)
{
    const auto c = findColour (VelnorButtonColourIds::contentColourId);
    const auto font = g.getCurrentFont();
    const auto W = getWidth();
    const auto H = getHeight();
    const auto half = static_cast<juce::uint8> (0x80);

    const auto total = textWidth (font, "A / B");
    const auto x = (W - total) / 2;
    const auto wA = juce::jmin (total, textWidth (font, "A"));
    const auto wS = juce::jmin (total - wA, textWidth (font, " / "));
    const auto wB = juce::jmax (textWidth (font, "B"), 0);

    g.setColour (activeSlot == 0 ? c : c.withAlpha (half));
    g.drawText ("A", x, 0, wA, H, juce::Justification::centredLeft, true);
    g.setColour (c.withAlpha (half));
    g.drawText (" / ", x + wA, 0, wS, H, juce::Justification::centredLeft, true);
    g.setColour (activeSlot == 1 ? c : c.withAlpha (half));
    g.drawText ("B", x + wA + wS, 0, wB, H, juce::Justification::centredLeft, true);
}

//==============================================================================
PresetSlotCopyButton::PresetSlotCopyButton (VelnorParameterFloat* scale)
    : FilledButton ("A > B", scale)
{
}

PresetSlotCopyButton::~PresetSlotCopyButton() = default;

juce::String PresetSlotCopyButton::getContentText() const
{
    const juce::String from = activeSlot == 1 ? "B" : "A";
    const juce::String to = activeSlot == 1 ? "A" : "B";
    return from + (slotsIdentical ? " = " : " > ") + to;
}

void PresetSlotCopyButton::paintContent (juce::Graphics& g)
{
    const auto c = findColour (VelnorButtonColourIds::contentColourId);
    g.setColour (slotsIdentical ? c.withAlpha (static_cast<juce::uint8> (0x80)) : c);
    g.drawText (getContentText(), getLocalBounds(), juce::Justification::centred, true);
}
