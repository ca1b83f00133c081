#include "PresetBrowserTestSupport.h"

#include "pages/presets/PresetSlotButton.h"

namespace
{
// Columns holding drawn (non-transparent) pixels, and the strongest alpha per column band.
struct Ink
{
    int first = -1, last = -1;
    std::vector<int> maxAlpha;
};

Ink measure (const juce::Image& image)
{
    Ink ink;
    ink.maxAlpha.assign (static_cast<size_t> (image.getWidth()), 0);
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto a = image.getPixelAt (x, y).getAlpha();
            ink.maxAlpha[static_cast<size_t> (x)] = juce::jmax (ink.maxAlpha[static_cast<size_t> (x)], static_cast<int> (a));
            if (a > 0)
            {
                ink.last = x;
                if (ink.first < 0)
                    ink.first = x;
            }
        }
    return ink;
}

int bandAlpha (const Ink& ink, int from, int to)
{
    int a = 0;
    for (int x = juce::jmax (0, from); x <= to && x < static_cast<int> (ink.maxAlpha.size()); ++x)
        a = juce::jmax (a, ink.maxAlpha[static_cast<size_t> (x)]);
    return a;
}
} // namespace

TEST (PresetSlotCopyButton, TextFollowsSlotAndEquality)
{
    PresetSlotCopyButton button (nullptr);
    const std::tuple<bool, int, const char*> cases[] = {
        { false, 0, "A > B" }, { false, 1, "B > A" }, { true, 0, "A = B" }, { true, 1, "B = A" } };
    for (const auto& [identical, slot, text] : cases)
    {
        button.slotsIdentical = identical;
        button.activeSlot = slot;
        EXPECT_EQ (button.getContentText(), juce::String (text));
    }
    EXPECT_EQ (button.getButtonText(), "A > B");
    EXPECT_EQ (PresetSlotButton (nullptr).getButtonText(), "SLOT");
}

class PresetSlotButtonTest : public PresetBrowserFixture
{
};

// "A / B" is laid out as one centred run, the active letter at full strength and the rest
// at half, whatever the size.
TEST_F (PresetSlotButtonTest, ActiveLetterIsStrongAndTheRunIsCentred)
{
    REQUIRE_DESKTOP();
    for (float s : { 1.0f, 2.0f })
    {
        setScale (s);
        PresetSlotButton button (processor->uiscale);
        button.backgroundAlpha = 0.0f;
        button.outline = false;
        button.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        button.setSize (static_cast<int> (60 * s), static_cast<int> (20 * s));

        for (int slot : { 0, 1 })
        {
            button.activeSlot = slot;
            const auto ink = measure (render (button));
            ASSERT_GE (ink.first, 0);
            const auto leftMargin = ink.first;
            const auto rightMargin = button.getWidth() - 1 - ink.last;
            EXPECT_LE (std::abs (leftMargin - rightMargin), static_cast<int> (3 * s)) << "scale " << s;

            const auto third = (ink.last - ink.first) / 3;
            const auto a = bandAlpha (ink, ink.first, ink.first + third / 2);
            const auto b = bandAlpha (ink, ink.last - third / 2, ink.last);
            EXPECT_GT (slot == 0 ? a : b, 200) << "scale " << s << " slot " << slot;
            EXPECT_LE (slot == 0 ? b : a, 0x80) << "scale " << s << " slot " << slot;
        }
    }
}

TEST_F (PresetSlotButtonTest, EqualSlotsAreDrawnAtHalfStrength)
{
    REQUIRE_DESKTOP();
    PresetSlotCopyButton button (nullptr);
    button.backgroundAlpha = 0.0f;
    button.outline = false;
    button.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
    button.setSize (60, 20);
    button.slotsIdentical = true;
    const auto equal = measure (render (button));
    button.slotsIdentical = false;
    const auto differ = measure (render (button));
    EXPECT_LE (bandAlpha (equal, 0, 59), 0x80);
    EXPECT_GT (bandAlpha (differ, 0, 59), 200);
}

// Both buttons draw their text in the text colour in every state: also in the pressed or
// selected look, whose fill is the tick colour and whose own content colour is not used.
TEST_F (PresetSlotButtonTest, TextIsDrawnInTheTextColourAlsoInTheFilledLook)
{
    REQUIRE_DESKTOP();
    PresetSlotButton slot (nullptr);
    PresetSlotCopyButton copy (nullptr);

    for (FilledButton* button : { static_cast<FilledButton*> (&slot), static_cast<FilledButton*> (&copy) })
    {
        button->setColour (juce::ToggleButton::textColourId, juce::Colour (0xffff0000));
        button->setColour (juce::ToggleButton::tickColourId, juce::Colour (0xff0000ff));
        button->setColour (juce::ToggleButton::tickDisabledColourId, juce::Colour (0xff00ff00));
        button->backgroundAlpha = 0.0f;
        button->outline = false;
        button->setSize (60, 20);

        for (bool selected : { false, true })
        {
            button->selected = selected;
            const auto image = render (*button);

            // Inside the one-pixel frame of the filled look.
            int red = 0, green = 0;
            for (int y = 2; y < image.getHeight() - 2; ++y)
                for (int x = 2; x < image.getWidth() - 2; ++x)
                {
                    const auto p = image.getPixelAt (x, y);
                    red += p.getRed() > 160 && p.getGreen() < 60 ? 1 : 0;
                    green += p.getGreen() > 160 && p.getRed() < 60 ? 1 : 0;
                }

            EXPECT_GT (red, 0) << button->getButtonText() << (selected ? " selected" : " plain");
            EXPECT_EQ (green, 0) << button->getButtonText() << (selected ? " selected" : " plain");
        }
    }
}
