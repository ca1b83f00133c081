#pragma once

#include "pages/main/HighlightableBeatsKnob.h"
#include "pages/main/HighlightableMiniLabelKnob.h"
#include "pages/main/HighlightableVerticalSlider.h"
#include "pages/main/HostTempoKnob.h"
#include "pages/main/OrbiskDelayBeatComponent.h"
#include "pages/main/OrbiskDelayComponent.h"
#include "pages/main/OrbiskDelayTimeComponent.h"
#include "pages/main/OrbiskFilterComponent2.h"
#include "pages/main/OrbiskMainPageControlSettings.h"
#include "pages/main/OrbiskMainPageLayout.h"
#include "pages/main/OrbiskMainPageVisibility.h"
#include "pages/main/OrbiskMiniLabelKnob.h"
#include "pages/main/PluginInfoComponent.h"
#include "pages/main/ChannelLabel.h"
#include "pages/main/SectionButton.h"
#include "pages/main/SectionLabel.h"
#include "pages/main/TextOverlayComponent.h"
#include "pages/main/TutorialManager.h"

#include "ui/FilledButton.h"
#include "ui/FilledToggleButton.h"
#include "ui/LabelKnob.h"
#include "ui/ParameterEdit.h"
#include "ui/TickMeter.h"
#include "ui/VelnorComboBox.h"
#include "ui/VelnorContext.h"
#include "ui/VelnorLabel.h"
#include "ui/VerticalLine.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OrbiskProcessor;
class VelnorParameterFloat;

// The main page: every control of the delay, bound to the processor's parameters for the
// page's life. Where a link switch makes a place follow another parameter, one control per
// combination exists and only visibility changes. Message thread only, except
// parameterValueChanged, which only schedules the asynchronous refresh.
class OrbiskMainPage : public juce::Component,
                       public OrbiskDelayComponent::Listener,
                       public juce::AudioProcessorParameter::Listener,
                       public juce::Button::Listener,
                       public juce::AsyncUpdater
{
public:
    using HighlightableMiniLabelKnob = ::HighlightableMiniLabelKnob;
    using HighlightableBeatsKnob = ::HighlightableBeatsKnob;
    using HighlightableVerticalSlider = ::HighlightableVerticalSlider;
    using HostTempoKnob = ::HostTempoKnob;
    using SectionLabel = ::SectionLabel;
    using SectionButton = ::SectionButton;
    using ChannelLabel = ::ChannelLabel;

    // The flag is kept for callers that pass one; the page is the same for both values.
    OrbiskMainPage (OrbiskProcessor& processor, const VelnorContext& context, bool unused = false);
    ~OrbiskMainPage() override;

    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void stemHighlightChanged (OrbiskDelayComponent* source) override;
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button* button) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    // Shows exactly the controls that fit the current grid, sync, links, behaviour and
    // section switches.
    void updateVisibility();

    // Every stem display, upper views first (beat, then time), then the lower views.
    juce::Array<OrbiskDelayComponent*> getStemDisplays() const;

    OrbiskProcessor& processor;

    PluginInfoComponent leftLogo;
    FilledToggleButton activeToggle;
    FilledButton clearButton;
    PluginInfoComponent rightLogo;

    VelnorLabel inputLabel;
    OrbiskMiniLabelKnob inputKnob;
    TickMeter inputMeter;
    VerticalLine inputLine;
    VelnorLabel outputLabel;
    OrbiskMiniLabelKnob outputKnob;
    TickMeter outputMeter;
    VerticalLine outputLine;

    VelnorLabel behaviorLabel;
    VelnorComboBox behaviorBox;
    VelnorLabel gridLabel;
    VelnorComboBox gridBox;
    VelnorComboBox stepsBox;
    VelnorLabel tempoLabel;
    HostTempoKnob hostTempoKnob;
    OrbiskMiniLabelKnob tempoKnob;
    FilledToggleButton syncToggle;
    VelnorLabel snapLabel;
    FilledButton snapNoteButton;
    FilledButton snapDottedButton;
    FilledButton snapTripletButton;
    FilledButton snapStepButton;

    juce::OwnedArray<OrbiskDelayBeatComponent> leftBeatDisplays;    // index echo
    juce::OwnedArray<OrbiskDelayBeatComponent> rightBeatDisplays;   // index 4 chan + 2 echo + fb
    juce::OwnedArray<OrbiskDelayTimeComponent> leftTimeDisplays;
    juce::OwnedArray<OrbiskDelayTimeComponent> rightTimeDisplays;

    SectionLabel delayTitle;
    VelnorLabel firstEchoLabel;
    VelnorLabel repeatEchoLabel;
    ChannelLabel leftLabel;
    ChannelLabel rightLabel;
    HighlightableBeatsKnob firstEchoBeatsLeftKnob;
    juce::OwnedArray<HighlightableBeatsKnob> repeatEchoBeatsLeftKnobs;    // index echo
    juce::OwnedArray<HighlightableBeatsKnob> firstEchoBeatsRightKnobs;    // index chan
    juce::OwnedArray<HighlightableBeatsKnob> repeatEchoBeatsRightKnobs;   // index 2 chan + echo
    HighlightableMiniLabelKnob firstEchoTimeLeftKnob;
    juce::OwnedArray<HighlightableMiniLabelKnob> repeatEchoTimeLeftKnobs;
    juce::OwnedArray<HighlightableMiniLabelKnob> firstEchoTimeRightKnobs;
    juce::OwnedArray<HighlightableMiniLabelKnob> repeatEchoTimeRightKnobs;
    FilledToggleButton echoLinkToggle;
    FilledToggleButton channelLinkToggle;

    SectionLabel mixerTitle;
    FilledToggleButton feedbackLinkToggle;
    HighlightableVerticalSlider drySlider;
    HighlightableVerticalSlider wetSlider;
    HighlightableVerticalSlider feedbackLeftSlider;
    juce::OwnedArray<HighlightableVerticalSlider> feedbackRightSliders;   // index fb
    OrbiskMiniLabelKnob dryFxKnob;
    OrbiskMiniLabelKnob widthKnob;

    SectionLabel soundstageTitle;
    SectionButton soundstageButton;
    LabelKnob spreadKnob;
    LabelKnob chorusKnob;
    LabelKnob modKnob;
    LabelKnob sprayKnob;
    LabelKnob reverbKnob;
    OrbiskMiniLabelKnob crossfeedKnob;
    OrbiskMiniLabelKnob pingPanKnob;
    OrbiskMiniLabelKnob modSpeedKnob;
    OrbiskMiniLabelKnob grainSizeKnob;
    OrbiskMiniLabelKnob decayKnob;
    TextOverlayComponent soundstageOverlay;

    SectionLabel characterTitle;
    SectionButton characterButton;
    LabelKnob driveKnob;
    LabelKnob noiseKnob;
    VelnorComboBox clipperTypeBox;
    VelnorComboBox noiseTypeBox;
    TextOverlayComponent characterOverlay;

    SectionLabel filterTitle;
    SectionButton filterButton;
    OrbiskFilterComponent2 filterEditor;
    VelnorComboBox highpassModeBox;
    VelnorComboBox lowpassModeBox;
    TextOverlayComponent filterOverlay;

    SectionLabel dynamicsTitle;
    SectionButton dynamicsButton;
    LabelKnob compressKnob;
    LabelKnob duckingKnob;
    LabelKnob transientKnob;
    OrbiskMiniLabelKnob gateKnob;
    OrbiskMiniLabelKnob duckSpeedKnob;
    OrbiskMiniLabelKnob transientLengthKnob;
    TextOverlayComponent dynamicsOverlay;

    TextOverlayComponent bypassOverlay;

    TutorialManager tutorial;

    // The fixed lengths the layout reads, each following the "uiscale" parameter.
    OrbiskMainPageLayout::Sizes layoutSizes;

private:
    // The state the visibility rules read, from the parameters' current values.
    OrbiskMainPageVisibility::Inputs readVisibilityInputs() const;
    int readIndex (const char* parameterId) const;
    bool readSwitch (const char* parameterId) const;

    void addChildren();
    void applySettings (const char* member, juce::Component& control);
    void refreshSnapAndTitle();
    void registerTutorial();

    juce::Array<juce::AudioProcessorParameter*> listenedParameters;
    ParameterGesture clearGesture;
    VelnorParameterFloat* uiScale = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrbiskMainPage)
};
