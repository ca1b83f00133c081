#include "pages/main/HighlightableBeatsKnob.h"

#include "pages/main/OrbiskGridTables.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/ParameterEdit.h"
#include "ui/VelnorColourIds.h"

HighlightableBeatsKnob::Arrow::Arrow (VelnorParameterFloat* p) : parameter (p)
{
    setInterceptsMouseClicks (true, true);
}

HighlightableBeatsKnob::Arrow::~Arrow() = default;

juce::Array<juce::Point<float>> HighlightableBeatsKnob::Arrow::trianglePoints (int w, int h)
{
    const int d = (h - w / 2) / 2;
    juce::Array<juce::Point<float>> points;
    points.add ({ 0.0f, static_cast<float> (d) });
    points.add ({ static_cast<float> (w), static_cast<float> (d) });
    points.add ({ static_cast<float> (w / 2), static_cast<float> (d + juce::jmax (0, h - 2 * d)) });
    return points;
}

void HighlightableBeatsKnob::Arrow::paint (juce::Graphics& g)
{
    const auto points = trianglePoints (getWidth(), getHeight());
    juce::Path triangle;
    triangle.addTriangle (points[0], points[1], points[2]);
    g.setColour (findColour (VelnorColourIds::textColourId));
    g.fillPath (triangle.createPathWithRoundedCorners (2.0f));
}

juce::PopupMenu HighlightableBeatsKnob::Arrow::buildMenu()
{
    juce::PopupMenu menu;
    const float current = parameter->get();
    auto* p = parameter;

    for (const auto& record : beatsKnobNoteValues)
    {
        if (record.beats == 0.0f)
        {
            menu.addSeparator();
            continue;
        }

        const float beats = record.beats;
        menu.addItem (record.label, true, record.beats == current, [p, beats]
        {
            ParameterEdit::writeInGesture (*p, p->convertTo0to1 (beats));
        });
    }

    return menu;
}

void HighlightableBeatsKnob::Arrow::mouseDown (const juce::MouseEvent&)
{
    auto menu = buildMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (getScreenBounds()));
}

//==============================================================================
HighlightableBeatsKnob::HighlightableBeatsKnob (juce::RangedAudioParameter* p, const VelnorContext& context)
    : HighlightableMiniLabelKnob (p, context),
      parameter (dynamic_cast<VelnorParameterFloat*> (p)),
      arrow (parameter)
{
    jassert (parameter != nullptr);
    addAndMakeVisible (arrow);
    // The knob's own refresh (its timer tick) keeps the note name instead of the number.
    knob.valueTextOverride = [this] { return noteName(); };
    parameter->addListener (this);
    showNoteName();
}

HighlightableBeatsKnob::~HighlightableBeatsKnob()
{
    parameter->removeListener (this);
    cancelPendingUpdate();
}

juce::String HighlightableBeatsKnob::noteName() const
{
    const auto* record = findNoteValue (parameter->get());
    return record != nullptr ? juce::String (record->label) : juce::String();
}

void HighlightableBeatsKnob::showNoteName()
{
    if (const auto name = noteName(); name.isNotEmpty())
        knob.valueLabel.setText (name, juce::dontSendNotification);
}

void HighlightableBeatsKnob::parameterValueChanged (int, float)
{
    // Host automation arrives on the audio thread; the label is touched on the message thread only.
    if (juce::MessageManager::existsAndIsCurrentThread())
        showNoteName();
    else
        triggerAsyncUpdate();
}

void HighlightableBeatsKnob::handleAsyncUpdate()
{
    showNoteName();
}

void HighlightableBeatsKnob::paint (juce::Graphics& g)
{
    HighlightableMiniLabelKnob::paint (g);
}

void HighlightableBeatsKnob::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    knob.setBounds (controlBounds());
    arrow.setBounds (w - h / 4 - h / 3, 0, h / 3, h);
}
