#pragma once

#include "ui/VelnorSliderBase.h"

// The product's fader: a vertical line filled up to a bracketed thumb that carries the value
// text, shortened to fit the width (unit dropped, fewer decimals, or a "k" form).
class VerticalVelnorSlider : public VelnorSliderBase
{
public:
    VerticalVelnorSlider (juce::RangedAudioParameter* parameterToControl, const VelnorContext& context);
    ~VerticalVelnorSlider() override;

    virtual void drawThumb (juce::Graphics& g, float x, float y, float width, float height, float sliderPos);
    virtual juce::Rectangle<float> getThumbBounds (float centreY) const;
    virtual float getThumbCentreY (double value);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void refreshValueText() override;

    float getThumbWidth() const noexcept { return thumbWidth; }
    float getThumbHeight() const noexcept { return thumbHeight; }

    // -1: the thumb is sized from the text; else this width in pixels.
    int fixedThumbWidth = -1;

private:
    void layoutCaptions();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerticalVelnorSlider)
};
