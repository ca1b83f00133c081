#include "WidgetTestSupport.h"
#include "support/MessagePump.h"

#include "processor/VelnorParameterChoice.h"
#include "ui/EmbeddedFonts.h"
#include "ui/LabelTextWidth.h"
#include "ui/ManagedTimerSource.h"
#include "ui/ParameterRadioButton.h"
#include "ui/ParameterSlider.h"
#include "ui/VelnorComboBoxLabel.h"
#include "ui/VelnorLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (DisplayFaceTest, BothOutlineVariantsAreTheEmbeddedKelvaroFace)
{
    VelnorLookAndFeel lf (nullptr);

    for (const auto* file : { EmbeddedFonts::displayFaceFile, EmbeddedFonts::displayFaceDetailedFile })
    {
        auto typeface = EmbeddedFonts::loadTypeface (file);
        ASSERT_NE (typeface, nullptr) << file;
        EXPECT_EQ (typeface->getName(), "Kelvaro") << file;
    }

    const auto& display = EmbeddedFonts::getDisplay();
    EXPECT_EQ (display.getTypefacePtr()->getName(), "Kelvaro");
    EXPECT_NE (display.getTypefacePtr(), lf.regularFont->getTypefacePtr());

    // Read-outs need digits, units and Latin-1 signs: each draws a glyph of its own width.
    for (const auto* text : { "0123456789", "-12.5 dB", "ms", "Hz", "%", "\xc2\xb5", "\xe2\x88\x9e" })
        EXPECT_GT (display.withHeight (20.0f).getStringWidthFloat (juce::CharPointer_UTF8 (text)), 3.0f) << text;
}

// The width a label's text takes in the font its look and feel draws it with: the label's
// height caps the font, and a label set in the display face is measured in it.
TEST (LabelTextWidthTest, MeasuresInTheLookAndFeelsLabelFont)
{
    VelnorLookAndFeel lf (nullptr);
    juce::Label label ({}, "Preset scan in progress");
    label.setLookAndFeel (&lf);
    label.setFont (lf.regularFont->withHeight (15.0f));

    label.setSize (200, 30);
    const auto full = getLabelTextWidth (label);
    EXPECT_EQ (full, static_cast<int> (std::ceil (lf.regularFont->withHeight (15.0f).getStringWidthFloat (label.getText()))));

    label.setSize (200, 10);
    EXPECT_LT (getLabelTextWidth (label), full);

    label.setSize (200, 30);
    label.setFont (EmbeddedFonts::getDisplay().withHeight (15.0f));
    EXPECT_EQ (getLabelTextWidth (label),
               static_cast<int> (std::ceil (EmbeddedFonts::getDisplay().withHeight (15.0f).getStringWidthFloat (label.getText()))));
    EXPECT_NE (getLabelTextWidth (label), full);

    label.setText ({}, juce::dontSendNotification);
    EXPECT_EQ (getLabelTextWidth (label), 0);
    label.setLookAndFeel (nullptr);
}

TEST (ComboBoxTextBoxTest, EveryComboBoxShowsItsTextInAComboBoxLabel)
{
    auto uiScale = makeUiScale (2.0f);
    VelnorLookAndFeel lf (uiScale.get());

    juce::ComboBox box;
    box.setLookAndFeel (&lf);
    box.setBounds (0, 0, 120, 24);
    box.addItemList ({ "VELNOR", "MODERN" }, 1);
    box.setSelectedId (2, juce::dontSendNotification);

    VelnorComboBoxLabel* label = nullptr;
    for (auto* child : box.getChildren())
        if (auto* found = dynamic_cast<VelnorComboBoxLabel*> (child))
            label = found;

    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "MODERN");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (1, 1, 120 - 24 + 3, 22));
    EXPECT_FLOAT_EQ (label->getFont().getHeight(), 30.0f);      // 15 x the UI scale

    // Inset from the left: the room the text leaves, at most h - 3, and 3 when tight.
    struct Row { int w, h, textWidth, inset; };
    for (const auto& row : { Row { 100, 20, 50, 17 }, Row { 100, 30, 90, 10 }, Row { 100, 20, 97, 3 },
                             Row { 100, 20, 98, 3 }, Row { 100, 20, 150, 3 }, Row { 40, 6, 10, 3 } })
        EXPECT_EQ (VelnorComboBoxLabel::getTextInset (row.w, row.h, row.textWidth), row.inset)
            << row.w << " x " << row.h << ", text " << row.textWidth;

    // The text is drawn, without a background.
    label->setColour (juce::Label::textColourId, juce::Colours::black);
    const auto image = paintToImage (*label);
    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (ink, 20);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);

    box.setLookAndFeel (nullptr);
}

// A parameter slider whose name is empty still measures its (empty) caption: the track
// then runs from x = 1.5, where any other slider leaves the fixed 24-pixel label.
TEST (ParameterSliderTrackTest, EmptyNameGivesATwoPixelLabel)
{
    ParameterHost host;
    auto* parameter = host.add (std::make_unique<VelnorParameterFloat> (juce::ParameterID { "p", 1 }, "", 0.0f, 1.0f, 1.0f));
    VelnorLookAndFeel lf (nullptr);
    const auto accent = lf.findColour (juce::Slider::trackColourId);

    ParameterSlider slider (parameter, nullptr);
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    slider.setLookAndFeel (&lf);
    slider.setSize (200, 24);
    slider.updateFromParameter();

    const auto image = paintToImage (slider);
    EXPECT_EQ (image.getPixelAt (3, 12), accent);
    EXPECT_EQ (image.getPixelAt (0, 12).getAlpha(), 0);
    slider.setLookAndFeel (nullptr);
}

TEST (ParameterRadioButtonTest, StandsForOneItemAndSelectsItInOneGesture)
{
    ParameterHost host;
    auto* choice = host.add (std::make_unique<VelnorParameterChoice> (juce::ParameterID { "mode", 1 }, "Mode",
                                                                      juce::StringArray { "A", "B", "C" }, 0));
    ManagedTimerSource timerSource;
    timerSource.stopTimer();
    ParameterProbe probe;
    choice->addListener (&probe);

    ParameterRadioButton first (choice, 0, &timerSource), third (choice, 2, &timerSource);
    EXPECT_EQ (third.getButtonText(), "C");
    EXPECT_TRUE (first.getToggleState());
    EXPECT_FALSE (third.getToggleState());

    third.triggerClick();
    pumpMessagesFor (20);
    EXPECT_EQ (choice->getIndex(), 2);
    EXPECT_EQ (probe.begins, 1);
    EXPECT_EQ (probe.ends, 1);
    EXPECT_TRUE (third.getToggleState());
    timerSource.timerCallback();
    EXPECT_FALSE (first.getToggleState());

    // Clicking the selected item again keeps it selected.
    third.triggerClick();
    pumpMessagesFor (20);
    EXPECT_TRUE (third.getToggleState());
    EXPECT_EQ (choice->getIndex(), 2);

    // A host change reaches the buttons on the next tick.
    choice->setValueNotifyingHost (0.0f);
    EXPECT_FALSE (first.getToggleState());
    timerSource.timerCallback();
    EXPECT_TRUE (first.getToggleState());
    EXPECT_FALSE (third.getToggleState());

    choice->removeListener (&probe);
}
