#include "pages/main/HighlightableVerticalSlider.h"

HighlightableVerticalSlider::HighlightableVerticalSlider (juce::RangedAudioParameter* parameter, const VelnorContext& context,
                                                          const juce::String& name)
    : slider (parameter, context)
{
    slider.setShortName ({});
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setBufferedToImage (true);
    addAndMakeVisible (slider);

    slider.setShortName (name);
    slider.nameLabel.setText (name, juce::dontSendNotification);
    slider.nameLabel.setFontHeight (14.0f);
}

HighlightableVerticalSlider::~HighlightableVerticalSlider() = default;

void HighlightableVerticalSlider::resized()
{
    slider.setBounds (controlBounds());
    slider.fixedThumbWidth = slider.getWidth();
    slider.resized();
}
