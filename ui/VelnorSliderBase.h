#pragma once

#include "ui/ParameterSlider.h"
#include "ui/VelnorLabel.h"

class VelnorParameterFloat;
struct VelnorContext;

// A parameter slider with a name caption and a value caption. The value shows while the
// control is hovered, dragged or moved from outside; with `nameWhenIdle` the name returns
// after 11 idle timer ticks. Double click opens typed value entry. Message thread only.
class VelnorSliderBase : public ParameterSlider,
                         public juce::Label::Listener
{
public:
    static constexpr int idleTicksBeforeName = 11;

    VelnorSliderBase (juce::RangedAudioParameter* parameterToControl, ManagedTimerSource* timerSourceToUse,
                      bool showNameWhenIdle, VelnorParameterFloat* uiScaleParameter);
    VelnorSliderBase (juce::RangedAudioParameter* parameterToControl, const VelnorContext& context,
                      const juce::String& name);
    ~VelnorSliderBase() override;

    virtual void refreshValueText();
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void labelTextChanged (juce::Label*) override {}
    virtual void showValue();
    virtual void setActive (bool shouldBeActive);
    virtual void setShortName (const juce::String& text);

    void setArcOrigin (float newOrigin);
    float getArcOrigin() const noexcept { return arcOrigin; }
    bool isActive() const noexcept { return active; }
    const juce::String& getShortName() const noexcept { return shortName; }
    int getIdleTicks() const noexcept { return idleTicks; }

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void startedDragging() override;
    void valueChanged() override;
    juce::String getTextFromValue (double value) override;
    void managedTimerCallback() override;
    bool updateFromParameter() override;

    VelnorLabel valueLabel;
    VelnorLabel nameLabel;
    int textWidth = 0;
    int numDecimals = 2;
    bool showUnit = true;

protected:
    // The colour with its alpha multiplied by a factor, rounded, at most 255.
    static juce::Colour withAlphaTimes (juce::Colour colour, float factor);

    // The bound parameter's highlight state; false for parameters without one.
    bool isParameterHighlighted() const;
    juce::Colour getHighlightColour() const;

    // The value caption's look-and-feel font.
    juce::Font getValueFont();

    // True while some mouse source is over this slider and dragging or hovering (not touch).
    bool isMouseOverOrDraggingThis() const;

    float thumbWidth = 50.0f;
    float thumbHeight = 18.0f;
    bool active = true;
    float alpha = 1.0f;
    const float panelAlpha = 0.66f;
    const bool nameWhenIdle;
    float arcOrigin = 0.0f;
    int idleTicks = 0;
    juce::String shortName;
    VelnorParameterFloat* const uiScale;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorSliderBase)
};
