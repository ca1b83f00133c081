// Writes <output>/<component>-<scheme>-<scale>.png for every main page component, so a
// change in drawing can be looked at. The processor's folders point into a temporary folder.

#include "OrbiskBinaryData.h"
#include "pages/main/BiquadCascadePlot.h"
#include "pages/main/ChannelLabel.h"
#include "pages/main/HighlightableBeatsKnob.h"
#include "pages/main/HighlightableVerticalSlider.h"
#include "pages/main/HostTempoKnob.h"
#include "pages/main/OrbiskDelayBeatComponent.h"
#include "pages/main/OrbiskDelayTimeComponent.h"
#include "pages/main/OrbiskFilterComponent2.h"
#include "pages/main/OrbiskLookAndFeel.h"
#include "pages/main/PluginInfoComponent.h"
#include "pages/main/SectionButton.h"
#include "pages/main/SectionLabel.h"
#include "pages/main/TextOverlayComponent.h"
#include "pages/main/TutorialManager.h"
#include "processor/OrbiskProcessor.h"
#include "processor/VelnorParameterChoice.h"
#include "processor/VelnorParameterOrderedListFloat.h"
#include "state/VelnorPaths.h"
#include "ui/ManagedTimerSource.h"
#include "ui/VelnorComboBox.h"
#include "ui/VelnorContext.h"

#include <functional>
#include <iostream>

namespace
{
struct Entry
{
    juce::String name;
    int width, height;   // at UI scale 1
    std::function<std::unique_ptr<juce::Component>()> make;
};

juce::RangedAudioParameter* find (OrbiskProcessor& p, const juce::String& id)
{
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;
    std::cerr << "no parameter " << id << "\n";
    std::exit (2);
}

template <typename T>
T* get (OrbiskProcessor& p, const juce::String& id) { return dynamic_cast<T*> (find (p, id)); }

void setPlain (OrbiskProcessor& p, const juce::String& id, float value)
{
    auto* parameter = find (p, id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// A component with a tutorial bubble pointing at an area.
struct BubbleDemo : juce::Component
{
    BubbleDemo() : tutorial (*this)
    {
        tutorial.addStep ("Drag a stem sideways to set its time and up or down to set its level.",
                          [this] { return juce::Rectangle<int> (20, getHeight() - 40, 120, 30); });
        tutorial.addStep ("The end.");
        setVisible (true);
    }

    void resized() override
    {
        tutorial.stop (false);
        if (getWidth() >= 50 && getHeight() >= 50)
            tutorial.startWhenVisible (false);
    }

    TutorialManager tutorial;
};

struct Plate : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (findColour (VelnorColourIds::sectionBackgroundColourId)); }
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: orbisk-component-snapshots <output folder>\n";
        return 1;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    output.createDirectory();

    juce::TemporaryFile scratch;
    const auto root = scratch.getFile();
    for (const auto& [location, name] : { std::pair { VelnorPaths::Location::music, "Music" },
                                          std::pair { VelnorPaths::Location::support, "Support" },
                                          std::pair { VelnorPaths::Location::temp, "Temp" } })
    {
        root.getChildFile (name).createDirectory();
        VelnorPaths::setOverride (location, root.getChildFile (name));
    }

    int written = 0;
    {
        OrbiskProcessor processor;
        ManagedTimerSource timerSource;
        auto* uiScale = get<VelnorParameterFloat> (processor, "uiscale");
        OrbiskLookAndFeel lookAndFeel (uiScale);
        VelnorContext context;
        context.processor = &processor;
        context.timerSource = &timerSource;
        context.uiScale = uiScale;

        setPlain (processor, "dry", -8.0f);
        setPlain (processor, "wet", -4.0f);
        setPlain (processor, "first_echo_time_left", 240.0f);
        setPlain (processor, "repeat_echo_time_left", 180.0f);
        setPlain (processor, "first_echo_beats_left", 0.75f);
        setPlain (processor, "repeat_echo_beats_left", 0.5f);
        setPlain (processor, "feedback_left", 70.0f);
        setPlain (processor, "delay_snap", 7.0f);
        setPlain (processor, "lowpass_filter_freq", 6000.0f);
        setPlain (processor, "highpass_filter_freq", 150.0f);
        setPlain (processor, "highpass_filter_shape", 60.0f);
        setPlain (processor, "lowpass_filter_shape", 20.0f);
        setPlain (processor, "highpass_filter_active", 1.0f);
        setPlain (processor, "lowpass_filter_active", 0.0f);

        auto f = [&] (const char* id) { return get<VelnorParameterFloat> (processor, id); };
        auto c = [&] (const char* id) { return get<VelnorParameterChoice> (processor, id); };

        auto timeView = [&, f] (int mirrored, bool linked)
        {
            return [&, f, mirrored, linked]() -> std::unique_ptr<juce::Component>
            {
                auto* first = f ("first_echo_time_left");
                return std::make_unique<OrbiskDelayTimeComponent> (&timerSource, mirrored, first, linked ? first : f ("repeat_echo_time_left"),
                                                                   f ("feedback_left"), 1000.0f, f ("dry"), f ("wet"), context);
            };
        };
        auto beatView = [&, f, c] (int mode)
        {
            return [&, f, c, mode]() -> std::unique_ptr<juce::Component>
            {
                setPlain (processor, "delay_mode", static_cast<float> (mode));
                auto view = std::make_unique<OrbiskDelayBeatComponent> (&timerSource, 0, f ("first_echo_beats_left"), f ("repeat_echo_beats_left"),
                                                                        f ("feedback_left"), 4.0f, f ("dry"), f ("wet"), context,
                                                                        c ("delay_mode"), c ("delay_num_steps"), c ("delay_snap"));
                view->hoveredStem = { OrbiskDelayComponent::firstEchoStem, 0, 0.0f };
                view->highlightFade = 1.0f;
                view->highlightPop = 1.0f;
                return view;
            };
        };

        std::vector<Entry> entries {
            { "stem-time-upper", 540, 190, timeView (0, false) },
            { "stem-time-lower-linked", 540, 190, timeView (1, true) },
            { "stem-beats-notes", 540, 190, beatView (0) },
            { "stem-beats-steps", 540, 190, beatView (1) },
            { "filter-editor", 300, 150, [&, f, c]() -> std::unique_ptr<juce::Component> {
                  return std::make_unique<OrbiskFilterComponent2> (uiScale, get<VelnorParameterOrderedListFloat> (processor, "highpass_filter_freq"),
                                                                   get<VelnorParameterOrderedListFloat> (processor, "lowpass_filter_freq"),
                                                                   f ("highpass_filter_shape"), f ("lowpass_filter_shape"),
                                                                   c ("highpass_filter_active"), c ("lowpass_filter_active")); } },
            { "mini-knob", 74, 29, [&, f]() -> std::unique_ptr<juce::Component> {
                  auto knob = std::make_unique<HighlightableMiniLabelKnob> (f ("width"), context);
                  knob->knob.setArcOrigin (0.5f);
                  return knob; } },
            { "beats-knob-highlighted", 74, 29, [&, f]() -> std::unique_ptr<juce::Component> {
                  auto knob = std::make_unique<HighlightableBeatsKnob> (f ("first_echo_beats_left"), context);
                  knob->highlighted = true;
                  knob->highlightPhase = 1.0f;
                  return knob; } },
            { "vertical-slider-highlighted", 56, 200, [&, f]() -> std::unique_ptr<juce::Component> {
                  auto slider = std::make_unique<HighlightableVerticalSlider> (f ("wet"), context, "WET");
                  slider->highlighted = true;
                  return slider; } },
            { "host-tempo", 70, 25, [&]() -> std::unique_ptr<juce::Component> {
                  return std::make_unique<HostTempoKnob> (&timerSource, &processor.hostTempo); } },
            { "section-label-on", 240, 22, [&]() -> std::unique_ptr<juce::Component> {
                  return std::make_unique<SectionLabel> (uiScale, juce::String(), "FILTER", nullptr); } },
            { "section-label-off", 240, 22, [&]() -> std::unique_ptr<juce::Component> {
                  setPlain (processor, "character_section_active", 0.0f);
                  return std::make_unique<SectionLabel> (uiScale, juce::String(), "CHARACTER", find (processor, "character_section_active")); } },
            { "section-button-on", 20, 20, [&]() -> std::unique_ptr<juce::Component> {
                  auto button = std::make_unique<SectionButton> (get<VelnorParameter> (processor, "filter_section_active"), &timerSource);
                  button->setToggleState (true, juce::dontSendNotification);
                  return button; } },
            { "channel-label", 200, 20, [&]() -> std::unique_ptr<juce::Component> {
                  return std::make_unique<ChannelLabel> (juce::String(), "LEFT", uiScale); } },
            { "bypass-overlay", 300, 120, [&]() -> std::unique_ptr<juce::Component> {
                  return std::make_unique<TextOverlayComponent> ("BYPASSED"); } },
            { "logo-wide", 232, 24, [&]() -> std::unique_ptr<juce::Component> {
                  return std::make_unique<PluginInfoComponent> (OrbiskBinaryData::orbisk_wide_logo_svg, OrbiskBinaryData::orbisk_wide_logo_svgSize, juce::Colour (0xff000000)); } },
            { "logo-wordmark", 208, 32, [&]() -> std::unique_ptr<juce::Component> {
                  return std::make_unique<PluginInfoComponent> (OrbiskBinaryData::orbisk_wordmark_svg, OrbiskBinaryData::orbisk_wordmark_svgSize, juce::Colour (0xff000000)); } },
            { "combo-box", 99, 23, [&, c]() -> std::unique_ptr<juce::Component> {
                  auto box = std::make_unique<VelnorComboBox> (c ("delay_mode"), &timerSource);
                  box->fontHeight = 14.0f;
                  return box; } },
            { "tutorial-bubble", 420, 260, [&]() -> std::unique_ptr<juce::Component> { return std::make_unique<BubbleDemo>(); } },
        };

        const std::pair<float, const char*> scales[] = { { 0.5f, "0.5" }, { 1.0f, "1" }, { 2.0f, "2" } };

        for (int scheme = 0; scheme < 3; ++scheme)
        {
            lookAndFeel.setColourScheme (scheme);

            for (const auto& [scale, scaleName] : scales)
            {
                uiScale->setPlainValueNotifyingHost (scale);

                for (const auto& entry : entries)
                {
                    Plate plate;
                    plate.setLookAndFeel (&lookAndFeel);
                    auto component = entry.make();
                    plate.addAndMakeVisible (*component);
                    plate.setVisible (true);
                    // The tutorial keeps its pixel sizes; everything else follows the scale.
                    const float k = entry.name.startsWith ("tutorial") ? 1.0f : scale;
                    const int w = static_cast<int> (static_cast<float> (entry.width) * k);
                    const int h = static_cast<int> (static_cast<float> (entry.height) * k);
                    plate.setSize (w + 8, h + 8);
                    component->setBounds (4, 4, w, h);
                    component->sendLookAndFeelChange();
                    if (auto* knob = dynamic_cast<HighlightableMiniLabelKnob*> (component.get()))
                        knob->knob.managedTimerCallback();

                    juce::Image image (juce::Image::ARGB, plate.getWidth(), plate.getHeight(), true);
                    {
                        juce::Graphics g (image);
                        plate.paintEntireComponent (g, false);
                    }

                    const auto file = output.getChildFile (entry.name + "-" + juce::String (scheme) + "-" + scaleName + ".png");
                    file.deleteFile();
                    juce::FileOutputStream stream (file);
                    juce::PNGImageFormat png;
                    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
                    {
                        std::cerr << "cannot write " << file.getFullPathName() << "\n";
                        return 1;
                    }
                    ++written;
                    plate.removeChildComponent (component.get());
                    plate.setLookAndFeel (nullptr);
                }
            }
        }
    }

    for (const auto location : { VelnorPaths::Location::music, VelnorPaths::Location::support, VelnorPaths::Location::temp })
        VelnorPaths::setOverride (location, {});
    root.deleteRecursively();

    std::cout << written << " snapshots in " << output.getFullPathName() << "\n";
    return 0;
}
