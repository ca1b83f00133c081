#include "pages/main/HighlightableVerticalSlider.h"

#include "pages/main/HighlightFrame.h"

HighlightableVerticalSlider::HighlightableVerticalSlider (juce::RangedAudioParameter* parameter, const VelnorContext& context,
                                                          const juce::String& name)
    : slider (parameter, context)
{
    slider.setShortName ({});
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setBufferedToImage (true);
    setInterceptsMouseClicks (false, true);
    addAndMakeVisible (slider);

    slider.setShortName (name);
    slider.nameLabel.setText (name, juce::dontSendNotification);
    slider.nameLabel.setFontHeight (14.0f);
}

HighlightableVerticalSlider::~HighlightableVerticalSlider()
{
    stopTimer();
}

void HighlightableVerticalSlider::paint (juce::Graphics& g)
{
    if (highlighted)
        HighlightFrame::paint (g, *this, highlightPhase);
}

void HighlightableVerticalSlider::resized()
{
    slider.setBounds (2, 2, juce::jmax (0, getWidth() - 4), juce::jmax (0, getHeight() - 4));
    slider.fixedThumbWidth = slider.getWidth();
    slider.resized();
}

void HighlightableVerticalSlider::timerCallback()
{
    highlightPhase = HighlightFrame::advance (highlightPhase);
    repaint();
}
