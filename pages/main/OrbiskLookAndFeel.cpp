#include "pages/main/OrbiskLookAndFeel.h"

#include "ui/ControlDrawing.h"
#include "ui/VelnorComboBox.h"
#include "ui/VelnorComboBoxLabel.h"
#include "ui/VelnorLabel.h"

#include <cmath>

namespace
{
using ControlDrawing::pixelCentre;

const auto hairline = ControlDrawing::stroke (1.0f);
} // namespace

OrbiskLookAndFeel::~OrbiskLookAndFeel() = default;

juce::Path OrbiskLookAndFeel::makeComboBoxFrame (int width, int height)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const float y25 = pixelCentre (0.25f * h);
    const float y75 = pixelCentre (0.75f * h);
    const float xR = pixelCentre (w - 1.5f);
    const float yB = pixelCentre (h - 1.5f);

    // The lower bracket runs right to left.
    auto frame = ControlDrawing::bracket ({ 1.5f, y25 }, { 1.5f, 1.5f }, { xR, 1.5f }, { xR, y25 });
    frame.addPath (ControlDrawing::bracket ({ xR, y75 }, { xR, yB }, { 1.5f, yB }, { 1.5f, y75 }));
    return frame;
}

juce::Path OrbiskLookAndFeel::makeComboBoxChevron (int buttonX, int buttonY, int buttonW, int buttonH)
{
    return ControlDrawing::comboBoxChevron (buttonX, buttonY, buttonW, buttonH);
}

juce::Rectangle<int> OrbiskLookAndFeel::comboBoxTextBounds (int width, int height)
{
    return { 1, 1, juce::jmax (0, width - height + 3), juce::jmax (0, height - 2) };
}

void OrbiskLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                      int buttonW, int buttonH, juce::ComboBox& box)
{
    g.setColour (findColour (juce::Slider::trackColourId));
    g.strokePath (makeComboBoxFrame (width, height), hairline);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (makeComboBoxChevron (buttonX, buttonY, buttonW, buttonH),
                  ControlDrawing::stroke (0.5f));
}

juce::Font OrbiskLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    const float base = dynamic_cast<VelnorComboBox*> (&box) != nullptr ? static_cast<VelnorComboBox&> (box).fontHeight : 15.0f;
    return getAlertWindowFont().withHeight (getUiScale() * base);
}

juce::Label* OrbiskLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    return new VelnorComboBoxLabel (uiScale);
}

void OrbiskLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (comboBoxTextBounds (box.getWidth(), box.getHeight()));
    label.setFont (getComboBoxFont (box));
}
