#pragma once

#include "ui/ManagedTimer.h"
#include "ui/ParameterControl.h"
#include "ui/VelnorLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ManagedTimerSource;
class VelnorParameterChoice;

// A combo box on a choice parameter: item id i + 1 is choice i. A pick is written inside one
// host gesture; outside changes are followed by polling on the shared UI timer.
class VelnorComboBox : public juce::ComboBox,
                       public juce::ComboBox::Listener,
                       public ManagedTimer,
                       public ParameterControl,
                       public VelnorLookAndFeel::ComboBoxFontHeightSource
{
public:
    VelnorComboBox (VelnorParameterChoice* parameterToControl, ManagedTimerSource* timerSourceToUse);
    ~VelnorComboBox() override;

    void managedTimerCallback() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void paint (juce::Graphics& g) override;

    juce::AudioProcessorParameter* getControlledParameter() const override;
    float getComboBoxFontHeight() const override { return fontHeight; }

    // The two open brackets drawn while the host highlights the parameter; the lower one
    // starts at x 0, as the look and feel's box outline does.
    static juce::Path makeHighlightPath (int width, int height);

    float backgroundAlpha = 0.66f;
    float fontHeight = 15.0f;   // unscaled

private:
    VelnorParameterChoice* const parameter;
    int shownIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorComboBox)
};
