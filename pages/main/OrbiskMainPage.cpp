#include "pages/main/OrbiskMainPage.h"

#include "OrbiskBinaryData.h"
#include "pages/main/OrbiskStemLink.h"
#include "processor/OrbiskParameterIds.h"
#include "processor/OrbiskProcessor.h"
#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"
#include "ui/VelnorLookAndFeel.h"

#include <cmath>

namespace Ids = OrbiskParameterIds;

namespace
{
template <typename Parameter>
Parameter* param (OrbiskProcessor& p, const char* id)
{
    auto* found = dynamic_cast<Parameter*> (p.parameterState.getParameter (id));
    jassert (found != nullptr);
    return found;
}

VelnorParameterFloat* floatParam (OrbiskProcessor& p, const char* id) { return param<VelnorParameterFloat> (p, id); }
VelnorParameterChoice* choiceParam (OrbiskProcessor& p, const char* id) { return param<VelnorParameterChoice> (p, id); }
VelnorParameterBool* boolParam (OrbiskProcessor& p, const char* id) { return param<VelnorParameterBool> (p, id); }

float plainOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

const char* const tutorialTexts[] {
    "Orbisk is designed to be the best mixing delay you've ever used. It's two design principles are: 1. Truly great sound, and 2. Simple and direct control over what you hear. We didn't emulate processes, we focused on the sound and your ability to change it.",
    "The Stem Display is your direct control over delay time and level. Orange stems set the Dry level, yellow stems control Wet level and First Echo time, and blue stems set Feedback level and Repeat Echo time - setting different times for first echo and repeats can simulate natural environments or unlock amazing grooves. Drag left/right for timing, up/down for level.",
    "Choose a delay Behavior to change the character of repeats. Standard offers clean echoes with chorus, Pitch Warp creates pitch-shifting effects, Granular adds textural randomness, and Ping Pong bounces repeats between left and right.",
    "The Delay section gives precise control over echo timing. Set First Echo and Repeat Echo independently for each channel. Use Echo Link to lock them together, or Chan Link to match left and right. Switch Grid between Notes, Steps, and Milliseconds.",
    "The Mixer balances Dry, Wet, and Feedback levels. DryFX blends effect processing into the dry path. Width controls stereo spread of the wet signal. Link the feedback sliders or set each channel independently.",
    "The Filter shapes the tone of each repeat inside the feedback loop, so echoes get progressively darker or thinner. Drag the control points to set cutoff and shape. Choose from five filter modes including Slope, Resonance, Notch, Combo, and Scoop.",
    "Character adds nonlinear processing to the feedback path. Drive pushes the signal into saturation with seven distortion types from clean Hot to complex Dirty. Noise adds vintage character with options like Grit, Grime, Bit, and Hiss.",
    "Dynamics controls how repeats evolve over time. Transient isolates attacks for ghost-note effects. Compress adds density. Ducking reduces the delay when you play, letting it ring in silence. Gate does the opposite; effect only while playing.",
    "Soundstage adds depth and dimension. Spread offsets channel timing for width, Crossfeed blends between independent and ping-pong feedback. Modulation or Chorus adds movement, and Reverb with Decay creates lush diffused tails.",
    "Use the preset browser at the top to explore sounds. Presets are organized by category and can be marked as favorites. Use A/B compare to audition changes, and Preset Locks to preserve your Mix, Echo, or Tone settings when loading new presets.",
};

void setShortName (VelnorSliderBase& knob, const juce::String& name)
{
    knob.setShortName (name);
    if (auto* labelKnob = dynamic_cast<LabelKnob*> (&knob))
        labelKnob->captionLabel.setText (name, juce::dontSendNotification);
}

void applyToSlider (const OrbiskMainPageControlSetting& s, VelnorSliderBase& slider)
{
    if (s.numDecimals >= 0)
        slider.numDecimals = s.numDecimals;
    if (s.arcOrigin >= 0.0f)
        slider.setArcOrigin (s.arcOrigin);
    if (s.shortNameFontHeight > 0.0f)
        slider.nameLabel.setFontHeight (s.shortNameFontHeight);
    if (! s.tooltip.empty())
        slider.setTooltip (juce::String (s.tooltip.data(), s.tooltip.size()));
}
} // namespace

//==============================================================================
OrbiskMainPage::OrbiskMainPage (OrbiskProcessor& p, const VelnorContext& context, bool)
    : processor (p),
      leftLogo (OrbiskBinaryData::orbisk_wide_logo_svg, OrbiskBinaryData::orbisk_wide_logo_svgSize, juce::Colour (0xff000000)),
      activeToggle (boolParam (p, Ids::active), context.timerSource, context.uiScale),
      clearButton ("CLEAR", context.uiScale),
      rightLogo (OrbiskBinaryData::orbisk_wordmark_svg, OrbiskBinaryData::orbisk_wordmark_svgSize, juce::Colour (0xff000000)),
      inputLabel ({}, {}, context.uiScale),
      inputKnob (floatParam (p, Ids::inputLevel), context.timerSource, context.uiScale, false),
      inputMeter (0, context.timerSource, context.uiScale),
      outputLabel ({}, {}, context.uiScale),
      outputKnob (floatParam (p, Ids::outputLevel), context.timerSource, context.uiScale, false),
      outputMeter (1, context.timerSource, context.uiScale),
      behaviorLabel ({}, "BEHAVIOR", context.uiScale),
      behaviorBox (choiceParam (p, Ids::delayType), context.timerSource),
      gridLabel ({}, "GRID", context.uiScale),
      gridBox (choiceParam (p, Ids::delayMode), context.timerSource),
      stepsBox (choiceParam (p, Ids::delayNumSteps), context.timerSource),
      tempoLabel ({}, "TEMPO", context.uiScale),
      hostTempoKnob (context.timerSource, &p.hostTempo, context.uiScale),
      tempoKnob (floatParam (p, Ids::manualTempo), context.timerSource, context.uiScale, false),
      syncToggle (boolParam (p, Ids::tempoSync), context.timerSource, context.uiScale),
      snapLabel ({}, "SNAP", context.uiScale),
      snapNoteButton ("NOTE", context.uiScale),
      snapDottedButton ("DOTTED", context.uiScale),
      snapTripletButton ("TRIPLET", context.uiScale),
      snapStepButton ("STEP", context.uiScale),
      delayTitle (context.uiScale, {}, "DELAY", nullptr),
      firstEchoLabel ({}, "FIRST ECHO", context.uiScale),
      repeatEchoLabel ({}, "REPEAT ECHO", context.uiScale),
      leftLabel ({}, "LEFT", context.uiScale),
      rightLabel ({}, "RIGHT", context.uiScale),
      firstEchoBeatsLeftKnob (floatParam (p, Ids::firstEchoBeatsLeft), context),
      firstEchoTimeLeftKnob (floatParam (p, Ids::firstEchoTimeLeft), context),
      echoLinkToggle (boolParam (p, Ids::echoLink), context.timerSource, context.uiScale),
      channelLinkToggle (boolParam (p, Ids::channelLink), context.timerSource, context.uiScale),
      mixerTitle (context.uiScale, {}, "MIXER", nullptr),
      feedbackLinkToggle (boolParam (p, Ids::feedbackLink), context.timerSource, context.uiScale),
      drySlider (floatParam (p, Ids::dry), context, " DRY "),
      wetSlider (floatParam (p, Ids::wet), context, " WET "),
      feedbackLeftSlider (floatParam (p, Ids::feedbackLeft), context, "FDBK L"),
      dryFxKnob (floatParam (p, Ids::dryFx), context.timerSource, context.uiScale, true),
      widthKnob (floatParam (p, Ids::width), context.timerSource, context.uiScale, true),
      soundstageTitle (context.uiScale, {}, "SOUNDSTAGE", boolParam (p, Ids::soundstageSectionActive)),
      soundstageButton (boolParam (p, Ids::soundstageSectionActive), context.timerSource),
      spreadKnob (floatParam (p, Ids::spread), context, {}),
      chorusKnob (floatParam (p, Ids::modAmount), context, {}),
      modKnob (floatParam (p, Ids::delayModAmount), context, {}),
      sprayKnob (floatParam (p, Ids::grainSpray), context, {}),
      reverbKnob (floatParam (p, Ids::drenchelMix), context, {}),
      crossfeedKnob (floatParam (p, Ids::crossmixAngle), context.timerSource, context.uiScale, true),
      pingPanKnob (floatParam (p, Ids::pingPongPan), context.timerSource, context.uiScale, true),
      modSpeedKnob (floatParam (p, Ids::modRate), context.timerSource, context.uiScale, true),
      grainSizeKnob (floatParam (p, Ids::grainSize), context.timerSource, context.uiScale, true),
      decayKnob (floatParam (p, Ids::drenchelFeedback), context.timerSource, context.uiScale, true),
      soundstageOverlay ({}),
      characterTitle (context.uiScale, {}, "CHARACTER", boolParam (p, Ids::characterSectionActive)),
      characterButton (boolParam (p, Ids::characterSectionActive), context.timerSource),
      driveKnob (floatParam (p, Ids::characterDrive), context, {}),
      noiseKnob (floatParam (p, Ids::noiseAmount), context, {}),
      clipperTypeBox (choiceParam (p, Ids::clipperType), context.timerSource),
      noiseTypeBox (choiceParam (p, Ids::noiseType), context.timerSource),
      characterOverlay ({}),
      filterTitle (context.uiScale, {}, "FILTER", boolParam (p, Ids::filterSectionActive)),
      filterButton (boolParam (p, Ids::filterSectionActive), context.timerSource),
      filterEditor (context.uiScale,
                    param<VelnorParameterOrderedListFloat> (p, Ids::highpassFilterFreq),
                    param<VelnorParameterOrderedListFloat> (p, Ids::lowpassFilterFreq),
                    floatParam (p, Ids::highpassFilterShape), floatParam (p, Ids::lowpassFilterShape),
                    choiceParam (p, Ids::highpassFilterMode), choiceParam (p, Ids::lowpassFilterMode)),
      highpassModeBox (choiceParam (p, Ids::highpassFilterMode), context.timerSource),
      lowpassModeBox (choiceParam (p, Ids::lowpassFilterMode), context.timerSource),
      filterOverlay ({}),
      dynamicsTitle (context.uiScale, {}, "DYNAMICS", boolParam (p, Ids::dynamicsSectionActive)),
      dynamicsButton (boolParam (p, Ids::dynamicsSectionActive), context.timerSource),
      compressKnob (floatParam (p, Ids::compressorAmount), context, {}),
      duckingKnob (floatParam (p, Ids::duckerAmount), context, {}),
      transientKnob (floatParam (p, Ids::transientAmount), context, {}),
      gateKnob (floatParam (p, Ids::duckerGate), context.timerSource, context.uiScale, true),
      duckSpeedKnob (floatParam (p, Ids::duckerSpeed), context.timerSource, context.uiScale, true),
      transientLengthKnob (floatParam (p, Ids::transientLength), context.timerSource, context.uiScale, true),
      dynamicsOverlay ({}),
      bypassOverlay ("BYPASSED"),
      tutorial (*this),
      layoutSizes (OrbiskMainPageLayout::makeSizes (context.uiScale)),
      uiScale (context.uiScale)
{
    // Stem displays, one per combination of the links that changes their bindings.
    auto* dry = floatParam (p, Ids::dry);
    auto* wet = floatParam (p, Ids::wet);
    auto* gridMode = choiceParam (p, Ids::delayMode);
    auto* steps = choiceParam (p, Ids::delayNumSteps);
    auto* snap = choiceParam (p, Ids::delaySnap);

    const auto addDisplays = [&] (auto& leftArray, auto& rightArray, const char* firstLeftId, const char* firstRightId,
                                  const char* repeatLeftId, const char* repeatRightId, float range, auto make)
    {
        auto* firstLeft = floatParam (p, firstLeftId);
        auto* firstRight = floatParam (p, firstRightId);
        auto* repeatLeft = floatParam (p, repeatLeftId);
        auto* repeatRight = floatParam (p, repeatRightId);
        auto* feedbackLeft = floatParam (p, Ids::feedbackLeft);
        auto* feedbackRight = floatParam (p, Ids::feedbackRight);

        for (const bool echoLink : { false, true })
        {
            jassert (leftArray.size() == controlVariantIndex (false, false, echoLink));
            leftArray.add (make (0, firstLeft, echoLink ? firstLeft : repeatLeft, feedbackLeft, range));
        }

        for (const bool channelLink : { false, true })
            for (const bool echoLink : { false, true })
                for (const bool feedbackLink : { false, true })
                {
                    // Linked, the right side shows the left side's parameters.
                    jassert (rightArray.size() == controlVariantIndex (channelLink, echoLink, feedbackLink));
                    auto* first = channelLink ? firstLeft : firstRight;
                    auto* repeat = echoLink ? first : (channelLink ? repeatLeft : repeatRight);
                    rightArray.add (make (1, first, repeat, feedbackLink ? feedbackLeft : feedbackRight, range));
                }
    };

    addDisplays (leftBeatDisplays, rightBeatDisplays, Ids::firstEchoBeatsLeft, Ids::firstEchoBeatsRight,
                 Ids::repeatEchoBeatsLeft, Ids::repeatEchoBeatsRight, 4.0f,
                 [&] (int mirrored, VelnorParameterFloat* first, VelnorParameterFloat* repeat, VelnorParameterFloat* feedback, float range)
                 {
                     return new OrbiskDelayBeatComponent (context.timerSource, mirrored, first, repeat, feedback, range,
                                                          dry, wet, context, gridMode, steps, snap);
                 });
    addDisplays (leftTimeDisplays, rightTimeDisplays, Ids::firstEchoTimeLeft, Ids::firstEchoTimeRight,
                 Ids::repeatEchoTimeLeft, Ids::repeatEchoTimeRight, 1000.0f,
                 [&] (int mirrored, VelnorParameterFloat* first, VelnorParameterFloat* repeat, VelnorParameterFloat* feedback, float range)
                 {
                     return new OrbiskDelayTimeComponent (context.timerSource, mirrored, first, repeat, feedback, range,
                                                          dry, wet, context);
                 });

    // Echo slots: one control per combination of the switches that move the place.
    const auto addKnobs = [&] (auto& array, std::initializer_list<const char*> ids)
    {
        using Knob = std::remove_pointer_t<std::remove_reference_t<decltype (*array.getRawDataPointer())>>;
        for (auto* id : ids)
            array.add (new Knob (floatParam (p, id), context));
    };
    addKnobs (repeatEchoBeatsLeftKnobs, { Ids::repeatEchoBeatsLeft, Ids::firstEchoBeatsLeft });
    addKnobs (firstEchoBeatsRightKnobs, { Ids::firstEchoBeatsRight, Ids::firstEchoBeatsLeft });
    addKnobs (repeatEchoBeatsRightKnobs, { Ids::repeatEchoBeatsRight, Ids::firstEchoBeatsRight, Ids::repeatEchoBeatsLeft, Ids::firstEchoBeatsLeft });
    addKnobs (repeatEchoTimeLeftKnobs, { Ids::repeatEchoTimeLeft, Ids::firstEchoTimeLeft });
    addKnobs (firstEchoTimeRightKnobs, { Ids::firstEchoTimeRight, Ids::firstEchoTimeLeft });
    addKnobs (repeatEchoTimeRightKnobs, { Ids::repeatEchoTimeRight, Ids::firstEchoTimeRight, Ids::repeatEchoTimeLeft, Ids::firstEchoTimeLeft });
    for (auto* id : { Ids::feedbackRight, Ids::feedbackLeft })
        feedbackRightSliders.add (new HighlightableVerticalSlider (floatParam (p, id), context, "FDBK R"));

    addChildren();

    // Initial state, then the listeners.
    updateVisibility();
    refreshSnapAndTitle();

    for (const auto& source : orbiskMainPageFollowedParameters)
    {
        auto* parameter = p.parameterState.getParameter (source.parameterId);
        jassert (parameter != nullptr);
        parameter->addListener (this);
        listenedParameters.add (parameter);
    }

    for (auto* button : { static_cast<juce::Button*> (&clearButton), static_cast<juce::Button*> (&snapNoteButton),
                          static_cast<juce::Button*> (&snapDottedButton), static_cast<juce::Button*> (&snapTripletButton),
                          static_cast<juce::Button*> (&snapStepButton) })
        button->addListener (this);

    for (auto* display : getStemDisplays())
        display->addListener (this);

    registerTutorial();
    lookAndFeelChanged();
}

OrbiskMainPage::~OrbiskMainPage()
{
    for (auto* parameter : listenedParameters)
        parameter->removeListener (this);
    cancelPendingUpdate();

    for (auto* display : getStemDisplays())
        display->removeListener (this);
    for (auto* button : { static_cast<juce::Button*> (&clearButton), static_cast<juce::Button*> (&snapNoteButton),
                          static_cast<juce::Button*> (&snapDottedButton), static_cast<juce::Button*> (&snapTripletButton),
                          static_cast<juce::Button*> (&snapStepButton) })
        button->removeListener (this);
}

juce::Array<OrbiskDelayComponent*> OrbiskMainPage::getStemDisplays() const
{
    juce::Array<OrbiskDelayComponent*> displays;
    for (auto* d : leftBeatDisplays) displays.add (d);
    for (auto* d : rightBeatDisplays) displays.add (d);
    for (auto* d : leftTimeDisplays) displays.add (d);
    for (auto* d : rightTimeDisplays) displays.add (d);
    return displays;
}

//==============================================================================
void OrbiskMainPage::applySettings (const char* member, juce::Component& control)
{
    const auto* s = findMainPageControlSetting (member);
    if (s == nullptr)
        return;

    if (auto* wrapper = dynamic_cast<HighlightableMiniLabelKnob*> (&control))
        applyToSlider (*s, wrapper->knob);
    else if (auto* sliderWrapper = dynamic_cast<HighlightableVerticalSlider*> (&control))
        applyToSlider (*s, sliderWrapper->slider);
    else if (auto* slider = dynamic_cast<VelnorSliderBase*> (&control))
        applyToSlider (*s, *slider);
    else if (auto* box = dynamic_cast<VelnorComboBox*> (&control))
    {
        if (s->fontSize > 0.0f)
        {
            box->fontHeight = s->fontSize;
            box->lookAndFeelChanged();
        }
        if (! s->tooltip.empty())
            box->setTooltip (juce::String (s->tooltip.data(), s->tooltip.size()));
    }
    else if (auto* button = dynamic_cast<FilledButton*> (&control))
    {
        if (s->fontSize > 0.0f)
            button->fontSize = s->fontSize;
        if (! s->tooltip.empty())
            button->setTooltip (juce::String (s->tooltip.data(), s->tooltip.size()));
    }
    else if (auto* toggle = dynamic_cast<FilledToggleButton*> (&control))
    {
        if (s->fontSize > 0.0f)
            toggle->fontSize = s->fontSize;
        if (! s->tooltip.empty())
            toggle->setTooltip (juce::String (s->tooltip.data(), s->tooltip.size()));
    }
    else if (auto* label = dynamic_cast<VelnorLabel*> (&control))
    {
        if (s->centred)
            label->setJustificationType (juce::Justification::centred);
        if (s->bold)
            label->setFont (label->getFont().withTypefaceStyle ("Bold"));
        if (s->labelFontHeight > 0.0f)
            label->setFontHeight (s->labelFontHeight);
    }
}

void OrbiskMainPage::addChildren()
{
    const auto add = [this] (const char* member, juce::Component& child, bool visible = true)
    {
        applySettings (member, child);
        child.setVisible (visible);
        addChildComponent (child);
    };
    const auto addMeter = [&add] (const char* member, TickMeter& meter, auto& peak, auto& rms)
    {
        add (member, meter);
        meter.addChannel (peak.getDisplayChannel (0, 0, 0), 0, 0);
        meter.addChannel (rms.getDisplayChannel (0, 0, 0), 0, 1);
        meter.addChannel (peak.getDisplayChannel (0, 0, 1), 1, 0);
        meter.addChannel (rms.getDisplayChannel (0, 0, 1), 1, 1);
    };
    const auto addKnob = [&add] (const char* member, VelnorSliderBase& knob, const char* shortName)
    {
        setShortName (knob, shortName);
        add (member, knob);
    };
    const auto addAll = [&add] (const char* member, auto& array, bool visible = true)
    {
        for (auto* entry : array)
            add (member, *entry, visible);
    };

    inputLabel.setText ("INPUT", juce::dontSendNotification);
    add ("inputLabel", inputLabel);
    add ("inputKnob", inputKnob);
    addMeter ("inputMeter", inputMeter, processor.inputPeakMeter, processor.inputRmsMeter);
    add ("inputLine", inputLine);
    outputLabel.setText ("OUTPUT", juce::dontSendNotification);
    add ("outputLabel", outputLabel);
    add ("outputKnob", outputKnob);
    addMeter ("outputMeter", outputMeter, processor.outputPeakMeter, processor.outputRmsMeter);
    add ("outputLine", outputLine);

    add ("leftLogo", leftLogo);
    activeToggle.setButtonText ("ACTIVE");
    add ("activeToggle", activeToggle);
    add ("clearButton", clearButton);
    add ("rightLogo", rightLogo);

    add ("behaviorLabel", behaviorLabel);
    add ("behaviorBox", behaviorBox);
    add ("gridLabel", gridLabel);
    add ("gridBox", gridBox);
    add ("stepsBox", stepsBox);
    add ("tempoLabel", tempoLabel);
    add ("hostTempoKnob", hostTempoKnob);
    add ("tempoKnob", tempoKnob);
    syncToggle.setButtonText ("SYNC");
    add ("syncToggle", syncToggle);
    add ("snapLabel", snapLabel);
    add ("snapNoteButton", snapNoteButton, false);
    add ("snapDottedButton", snapDottedButton, false);
    add ("snapTripletButton", snapTripletButton, false);
    add ("snapStepButton", snapStepButton, false);

    addAll ("leftBeatDisplays", leftBeatDisplays);
    addAll ("rightBeatDisplays", rightBeatDisplays);
    addAll ("leftTimeDisplays", leftTimeDisplays);
    addAll ("rightTimeDisplays", rightTimeDisplays);

    add ("delayTitle", delayTitle);
    add ("firstEchoLabel", firstEchoLabel);
    add ("repeatEchoLabel", repeatEchoLabel);
    add ("leftLabel", leftLabel);
    add ("rightLabel", rightLabel);
    add ("firstEchoBeatsLeftKnob", firstEchoBeatsLeftKnob);
    addAll ("repeatEchoBeatsLeftKnobs", repeatEchoBeatsLeftKnobs);
    addAll ("firstEchoBeatsRightKnobs", firstEchoBeatsRightKnobs);
    addAll ("repeatEchoBeatsRightKnobs", repeatEchoBeatsRightKnobs);
    add ("firstEchoTimeLeftKnob", firstEchoTimeLeftKnob);
    addAll ("repeatEchoTimeLeftKnobs", repeatEchoTimeLeftKnobs);
    addAll ("firstEchoTimeRightKnobs", firstEchoTimeRightKnobs);
    addAll ("repeatEchoTimeRightKnobs", repeatEchoTimeRightKnobs);
    echoLinkToggle.setButtonText ("ECHO LINK");
    add ("echoLinkToggle", echoLinkToggle);
    channelLinkToggle.setButtonText ("CHAN LINK");
    add ("channelLinkToggle", channelLinkToggle);

    add ("mixerTitle", mixerTitle);
    feedbackLinkToggle.setButtonText ("FDBK LINK");
    add ("feedbackLinkToggle", feedbackLinkToggle);
    add ("drySlider", drySlider);
    add ("wetSlider", wetSlider);
    add ("feedbackLeftSlider", feedbackLeftSlider);
    addAll ("feedbackRightSliders", feedbackRightSliders);
    setShortName (dryFxKnob, "DRYFX");
    add ("dryFxKnob", dryFxKnob);
    setShortName (widthKnob, "WIDTH");
    add ("widthKnob", widthKnob);

    add ("soundstageTitle", soundstageTitle);
    add ("soundstageButton", soundstageButton);
    addKnob ("spreadKnob", spreadKnob, "SPREAD");
    addKnob ("chorusKnob", chorusKnob, "CHORUS");
    addKnob ("modKnob", modKnob, "MOD");
    addKnob ("sprayKnob", sprayKnob, "SPRAY");
    addKnob ("reverbKnob", reverbKnob, "REVERB");
    addKnob ("crossfeedKnob", crossfeedKnob, "XFEED");
    addKnob ("pingPanKnob", pingPanKnob, "PINGPAN");
    addKnob ("modSpeedKnob", modSpeedKnob, "SPEED");
    addKnob ("grainSizeKnob", grainSizeKnob, "SIZE");
    addKnob ("decayKnob", decayKnob, "DECAY");
    add ("soundstageOverlay", soundstageOverlay, false);

    add ("characterTitle", characterTitle);
    add ("characterButton", characterButton);
    addKnob ("driveKnob", driveKnob, "DRIVE");
    addKnob ("noiseKnob", noiseKnob, "NOISE");
    add ("clipperTypeBox", clipperTypeBox);
    add ("noiseTypeBox", noiseTypeBox);
    add ("characterOverlay", characterOverlay, false);

    add ("filterTitle", filterTitle);
    add ("filterButton", filterButton);
    add ("filterEditor", filterEditor);
    add ("highpassModeBox", highpassModeBox);
    add ("lowpassModeBox", lowpassModeBox);
    add ("filterOverlay", filterOverlay, false);

    add ("dynamicsTitle", dynamicsTitle);
    add ("dynamicsButton", dynamicsButton);
    addKnob ("compressKnob", compressKnob, "COMPRESS");
    addKnob ("duckingKnob", duckingKnob, "DUCKING");
    addKnob ("transientKnob", transientKnob, "TRANSIENT");
    addKnob ("gateKnob", gateKnob, "GATE");
    addKnob ("duckSpeedKnob", duckSpeedKnob, "SPEED");
    addKnob ("transientLengthKnob", transientLengthKnob, "LENGTH");
    add ("dynamicsOverlay", dynamicsOverlay, false);

    add ("bypassOverlay", bypassOverlay, false);
}

//==============================================================================
int OrbiskMainPage::readIndex (const char* parameterId) const
{
    auto* parameter = processor.parameterState.getParameter (parameterId);
    return parameter != nullptr ? juce::roundToInt (plainOf (*parameter)) : 0;
}

bool OrbiskMainPage::readSwitch (const char* parameterId) const
{
    auto* parameter = processor.parameterState.getParameter (parameterId);
    return parameter != nullptr && plainOf (*parameter) >= 0.5f;
}

OrbiskMainPageVisibility::Inputs OrbiskMainPage::readVisibilityInputs() const
{
    OrbiskMainPageVisibility::Inputs in;

    for (const auto& source : orbiskMainPageFollowedParameters)
    {
        if (source.flag != nullptr)
            in.*source.flag = readSwitch (source.parameterId);
        else if (source.index != nullptr)
            in.*source.index = readIndex (source.parameterId);
    }

    return in;
}

void OrbiskMainPage::updateVisibility()
{
    const auto v = OrbiskMainPageVisibility::compute (readVisibilityInputs());

    const auto showStack = [] (auto& array, int visibleIndex, bool shown)
    {
        for (int i = 0; i < array.size(); ++i)
            array[i]->setVisible (shown && i == visibleIndex);
    };

    bypassOverlay.setVisible (v.bypassOverlay);
    stepsBox.setVisible (v.stepsBox);
    tempoLabel.setVisible (v.tempoControls);
    syncToggle.setVisible (v.tempoControls);
    snapLabel.setVisible (v.tempoControls);
    hostTempoKnob.setVisible (v.hostTempoKnob);
    tempoKnob.setVisible (v.tempoKnob);
    snapNoteButton.setVisible (v.snapNoteButtons);
    snapDottedButton.setVisible (v.snapNoteButtons);
    snapTripletButton.setVisible (v.snapNoteButtons);
    snapStepButton.setVisible (v.snapStepButton);

    showStack (leftBeatDisplays, v.leftDisplay, v.beatViews);
    showStack (leftTimeDisplays, v.leftDisplay, v.timeViews);
    showStack (rightBeatDisplays, v.rightDisplay, v.beatViews);
    showStack (rightTimeDisplays, v.rightDisplay, v.timeViews);

    firstEchoBeatsLeftKnob.setVisible (v.beatViews);
    firstEchoTimeLeftKnob.setVisible (v.timeViews);
    showStack (firstEchoBeatsRightKnobs, v.firstEchoRight, v.beatViews);
    showStack (firstEchoTimeRightKnobs, v.firstEchoRight, v.timeViews);
    showStack (repeatEchoBeatsLeftKnobs, v.repeatEchoLeft, v.beatViews);
    showStack (repeatEchoTimeLeftKnobs, v.repeatEchoLeft, v.timeViews);
    showStack (repeatEchoBeatsRightKnobs, v.repeatEchoRight, v.beatViews);
    showStack (repeatEchoTimeRightKnobs, v.repeatEchoRight, v.timeViews);
    showStack (feedbackRightSliders, v.feedbackRight, true);

    chorusKnob.setVisible (v.chorusKnob);
    modKnob.setVisible (v.modKnob);
    sprayKnob.setVisible (v.sprayKnob);
    modSpeedKnob.setVisible (v.modSpeedKnob);
    grainSizeKnob.setVisible (v.grainSizeKnob);
    crossfeedKnob.setVisible (v.crossfeedKnob);
    pingPanKnob.setVisible (v.pingPanKnob);

    soundstageOverlay.setVisible (v.soundstageOverlay);
    characterOverlay.setVisible (v.characterOverlay);
    filterOverlay.setVisible (v.filterOverlay);
    dynamicsOverlay.setVisible (v.dynamicsOverlay);
}

void OrbiskMainPage::refreshSnapAndTitle()
{
    const int snap = readIndex (Ids::delaySnap);
    const std::pair<FilledButton*, OrbiskSnapBit> bits[] {
        { &snapNoteButton, snapNotes }, { &snapDottedButton, snapDotted }, { &snapTripletButton, snapTriplet }, { &snapStepButton, snapSteps }
    };
    for (auto [button, bit] : bits)
    {
        const bool lit = hasSnapBit (snap, bit);
        if (button->selected != lit)
        {
            button->selected = lit;
            button->repaint();
        }
    }

    const bool milliseconds = gridModeFromIndex (readIndex (Ids::delayMode)) == OrbiskGridMode::milliseconds;
    delayTitle.setText (milliseconds ? "DELAY TIME" : "DELAY BEATS", juce::dontSendNotification);
}

void OrbiskMainPage::parameterValueChanged (int, float)
{
    triggerAsyncUpdate();
}

void OrbiskMainPage::handleAsyncUpdate()
{
    updateVisibility();
    refreshSnapAndTitle();

    const bool clearing = readSwitch (Ids::clear);
    if (clearButton.selected != clearing)
    {
        clearButton.selected = clearing;
        clearButton.repaint();
    }
}

//==============================================================================
void OrbiskMainPage::buttonClicked (juce::Button* button)
{
    int bit = 0;
    if (button == &snapNoteButton) bit = snapNotes;
    else if (button == &snapDottedButton) bit = snapDotted;
    else if (button == &snapTripletButton) bit = snapTriplet;
    else if (button == &snapStepButton) bit = snapSteps;
    else return;

    // XOR with one bit keeps any of the 16 indices within 0 to 15; 0 is "OFF".
    auto* snap = processor.parameterState.getParameter (Ids::delaySnap);
    const int next = readIndex (Ids::delaySnap) ^ bit;
    ParameterEdit::writeInGesture (*snap, snap->convertTo0to1 (static_cast<float> (next)));
}

void OrbiskMainPage::buttonStateChanged (juce::Button* button)
{
    if (button != &clearButton)
        return;

    // A momentary switch: one gesture from press to release; hovering writes nothing.
    auto* clear = processor.parameterState.getParameter (Ids::clear);
    const bool down = clearButton.getState() == juce::Button::buttonDown;
    if (down == clearGesture.isOpen())
        return;

    if (down)
    {
        clearGesture.begin ({ clear });
        ParameterEdit::write (*clear, 1.0f);
    }
    else
    {
        ParameterEdit::write (*clear, 0.0f);
        clearGesture.end();
    }
}

//==============================================================================
void OrbiskMainPage::stemHighlightChanged (OrbiskDelayComponent* source)
{
    if (source == nullptr)
        return;

    juce::Array<OrbiskDelayComponent*> otherChannel;
    const auto collect = [&otherChannel] (auto& displays) { for (auto* display : displays) otherChannel.add (display); };
    if (source->mirrored == 0)
    {
        collect (rightBeatDisplays);
        collect (rightTimeDisplays);
    }
    else
    {
        collect (leftBeatDisplays);
        collect (leftTimeDisplays);
    }
    OrbiskStemLink::mirror (*source, otherChannel);

    // Hidden variants are framed too, so a switch of the links shows the frame at once.
    const auto stemParameters = OrbiskStemLink::parametersOf (*source, processor.parameterState.getParameter (Ids::dry),
                                                              processor.parameterState.getParameter (Ids::wet));
    const auto mark = [&stemParameters] (auto& control, const juce::AudioProcessorParameter* parameter)
    {
        OrbiskStemLink::mark (control, parameter, stemParameters);
    };
    const auto markKnob = [&mark] (HighlightableMiniLabelKnob& knob) { mark (knob, knob.knob.getControlledParameter()); };
    const auto markKnobs = [&markKnob] (auto& array) { for (auto* knob : array) markKnob (*knob); };

    markKnob (firstEchoBeatsLeftKnob);
    markKnobs (firstEchoBeatsRightKnobs);
    markKnobs (repeatEchoBeatsLeftKnobs);
    markKnobs (repeatEchoBeatsRightKnobs);
    markKnob (firstEchoTimeLeftKnob);
    markKnobs (firstEchoTimeRightKnobs);
    markKnobs (repeatEchoTimeLeftKnobs);
    markKnobs (repeatEchoTimeRightKnobs);
    mark (drySlider, processor.parameterState.getParameter (Ids::dry));
    mark (wetSlider, processor.parameterState.getParameter (Ids::wet));
    mark (feedbackLeftSlider, processor.parameterState.getParameter (Ids::feedbackLeft));
    for (auto* slider : feedbackRightSliders)
        mark (*slider, slider->slider.getControlledParameter());
}

void OrbiskMainPage::lookAndFeelChanged()
{
    auto* lf = dynamic_cast<VelnorLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;

    const auto firstEchoColour = lf->findColour (VelnorColourIds::secondAccentColourId);
    const auto dryColour = lf->findColour (VelnorColourIds::thirdAccentColourId);

    const auto tintKnob = [&firstEchoColour] (HighlightableMiniLabelKnob& knob)
    {
        knob.knob.setColour (juce::Slider::trackColourId, firstEchoColour);
        knob.setColour (VelnorColourIds::accentColourId, firstEchoColour);
    };
    tintKnob (firstEchoBeatsLeftKnob);
    tintKnob (firstEchoTimeLeftKnob);
    for (auto* knob : firstEchoBeatsRightKnobs) tintKnob (*knob);
    for (auto* knob : firstEchoTimeRightKnobs) tintKnob (*knob);

    const auto tintSlider = [] (HighlightableVerticalSlider& slider, juce::Colour colour)
    {
        slider.slider.setColour (juce::Slider::trackColourId, colour);
        slider.slider.setColour (juce::Slider::thumbColourId, colour);
        slider.setColour (VelnorColourIds::accentColourId, colour);
    };
    tintSlider (drySlider, dryColour);
    tintSlider (wetSlider, firstEchoColour);
}

//==============================================================================
void OrbiskMainPage::resized()
{
    const float s = UiScale::factor (uiScale);
    const auto L = OrbiskMainPageLayout::compute (getWidth(), getHeight(), layoutSizes, s);

    inputLabel.setBounds (L.inputLabel);
    inputKnob.setBounds (L.inputKnob);
    inputMeter.setBounds (L.inputMeter);
    inputLine.setBounds (L.inputLine);
    outputLabel.setBounds (L.outputLabel);
    outputKnob.setBounds (L.outputKnob);
    outputMeter.setBounds (L.outputMeter);
    outputLine.setBounds (L.outputLine);

    leftLogo.setBounds (L.leftLogo);
    rightLogo.setBounds (L.rightLogo);
    activeToggle.setBounds (L.activeToggle);
    clearButton.setBounds (L.clearButton);
    bypassOverlay.setBounds (L.bypassOverlay);

    gridLabel.setBounds (L.gridLabel);
    gridBox.setBounds (L.gridBox);
    stepsBox.setBounds (L.stepsBox);
    tempoLabel.setBounds (L.tempoLabel);
    syncToggle.setBounds (L.syncToggle);
    hostTempoKnob.setBounds (L.tempoKnob);
    tempoKnob.setBounds (L.tempoKnob);
    snapLabel.setBounds (L.snapLabel);
    snapNoteButton.setBounds (L.snapNoteButton);
    snapDottedButton.setBounds (L.snapDottedButton);
    snapTripletButton.setBounds (L.snapTripletButton);
    snapStepButton.setBounds (L.snapStepButton);
    behaviorLabel.setBounds (L.behaviorLabel);
    behaviorBox.setBounds (L.behaviorBox);

    const auto place = [] (auto& array, juce::Rectangle<int> bounds) { for (auto* c : array) c->setBounds (bounds); };
    place (leftBeatDisplays, L.upperDisplay);
    place (leftTimeDisplays, L.upperDisplay);
    place (rightBeatDisplays, L.lowerDisplay);
    place (rightTimeDisplays, L.lowerDisplay);

    delayTitle.setBounds (L.delayTitle);
    firstEchoLabel.setBounds (L.firstEchoLabel);
    firstEchoBeatsLeftKnob.setBounds (L.firstEchoTopKnob);
    firstEchoTimeLeftKnob.setBounds (L.firstEchoTopKnob);
    place (firstEchoBeatsRightKnobs, L.firstEchoBottomKnob);
    place (firstEchoTimeRightKnobs, L.firstEchoBottomKnob);
    leftLabel.setBounds (L.leftLabel);
    rightLabel.setBounds (L.rightLabel);
    channelLinkToggle.setBounds (L.channelLinkToggle);
    echoLinkToggle.setBounds (L.echoLinkToggle);
    repeatEchoLabel.setBounds (L.repeatEchoLabel);
    place (repeatEchoBeatsLeftKnobs, L.repeatEchoTopKnob);
    place (repeatEchoTimeLeftKnobs, L.repeatEchoTopKnob);
    place (repeatEchoBeatsRightKnobs, L.repeatEchoBottomKnob);
    place (repeatEchoTimeRightKnobs, L.repeatEchoBottomKnob);

    mixerTitle.setBounds (L.mixerTitle);
    drySlider.setBounds (L.drySlider);
    wetSlider.setBounds (L.wetSlider);
    dryFxKnob.setBounds (L.dryFxKnob);
    widthKnob.setBounds (L.widthKnob);
    feedbackLeftSlider.setBounds (L.feedbackLeftSlider);
    place (feedbackRightSliders, L.feedbackRightSlider);
    feedbackLinkToggle.setBounds (L.feedbackLinkToggle);

    filterTitle.setBounds (L.filterTitle);
    filterButton.setBounds (L.filterButton);
    filterOverlay.setBounds (L.filterOverlay);
    filterEditor.setBounds (L.filterEditor);
    highpassModeBox.setBounds (L.highpassModeBox);
    lowpassModeBox.setBounds (L.lowpassModeBox);

    const auto frame = [] (const OrbiskMainPageLayout::LowerBlock& b, juce::Component& title, juce::Component& button, juce::Component& overlay)
    {
        title.setBounds (b.title);
        button.setBounds (b.button);
        overlay.setBounds (b.overlay);
    };
    frame (L.character, characterTitle, characterButton, characterOverlay);
    driveKnob.setBounds (L.character.knobs[0]);
    clipperTypeBox.setBounds (L.character.controls[0]);
    noiseKnob.setBounds (L.character.knobs[2]);
    noiseTypeBox.setBounds (L.character.controls[2]);

    frame (L.dynamics, dynamicsTitle, dynamicsButton, dynamicsOverlay);
    transientKnob.setBounds (L.dynamics.knobs[0]);
    transientLengthKnob.setBounds (L.dynamics.controls[0]);
    compressKnob.setBounds (L.dynamics.knobs[1]);
    gateKnob.setBounds (L.dynamics.controls[1]);
    duckingKnob.setBounds (L.dynamics.knobs[2]);
    duckSpeedKnob.setBounds (L.dynamics.controls[2]);

    frame (L.soundstage, soundstageTitle, soundstageButton, soundstageOverlay);
    spreadKnob.setBounds (L.soundstage.knobs[0]);
    crossfeedKnob.setBounds (L.soundstage.controls[0]);
    pingPanKnob.setBounds (L.soundstage.controls[0]);
    chorusKnob.setBounds (L.soundstage.knobs[1]);
    modKnob.setBounds (L.soundstage.knobs[1]);
    sprayKnob.setBounds (L.soundstage.knobs[1]);
    modSpeedKnob.setBounds (L.soundstage.controls[1]);
    grainSizeKnob.setBounds (L.soundstage.controls[1]);
    reverbKnob.setBounds (L.soundstage.knobs[2]);
    decayKnob.setBounds (L.soundstage.controls[2]);

    // A running tour keeps its wash over the whole page and above every control; its
    // bubble stays where it was.
    if (tutorial.isRunning() && tutorial.overlay != nullptr)
    {
        tutorial.overlay->setBounds (getLocalBounds());
        tutorial.overlay->toFront (false);
    }
}

//==============================================================================
void OrbiskMainPage::registerTutorial()
{
    tutorial.addStep (tutorialTexts[0]);
    tutorial.addStep (tutorialTexts[1], [this]
    {
        // Every variant of a display shares its bounds: the union of the two places.
        return leftBeatDisplays[0]->getBounds().getUnion (rightBeatDisplays[0]->getBounds());
    });
    tutorial.addStep (tutorialTexts[2], &behaviorBox);
    tutorial.addStep (tutorialTexts[3], &delayTitle);
    tutorial.addStep (tutorialTexts[4], &mixerTitle);
    tutorial.addStep (tutorialTexts[5], &filterTitle);
    tutorial.addStep (tutorialTexts[6], &characterTitle);
    tutorial.addStep (tutorialTexts[7], &dynamicsTitle);
    tutorial.addStep (tutorialTexts[8], &soundstageTitle);
    tutorial.addStep (tutorialTexts[9]);

    tutorial.shouldStart = [this] { return ! processor.settingsFile.getBoolValue ("hasSeenOrbiskTutorial"); };
    tutorial.onFinished = [this] (bool runAgain)
    {
        if (! runAgain)
            processor.settingsFile.setValue ("hasSeenOrbiskTutorial", true);
    };

    tutorial.startWhenVisible (true);
}
