#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VelnorParameterFloat;

// A static caption whose font follows the editor's UI scale; transparent to the mouse,
// not editable, and buffered to an image. Message thread only.
class VelnorLabel : public juce::Label
{
public:
    VelnorLabel (const juce::String& name, const juce::String& text, VelnorParameterFloat* uiScale);
    ~VelnorLabel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Unscaled font height; the applied height is this times the UI scale.
    void setFontHeight (float height);
    float getFontHeight() const noexcept { return fontHeight; }

protected:
    // The UI scale's plain value, 1 without a scale parameter.
    float getScaleFactor() const noexcept;

    // Paints with the given text, font and text colour (alpha factor already applied).
    void paintCaption (juce::Graphics& g, const juce::String& caption, const juce::Font& captionFont, juce::Colour textColour);

    // 1 when this label and all its parents are enabled, else 0.5.
    float getAlphaFactor() const;

    VelnorParameterFloat* uiScale = nullptr;
    float fontHeight = 15.0f;
};
