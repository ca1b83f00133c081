#include "ui/LchColour.h"
#include "ui/VelnorColourIds.h"
#include "ui/VelnorLookAndFeel.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
struct PublishedColour
{
    const char* name;
    int id;
    juce::uint32 velnor, modern, bravolt;
};

// Every published colour of the three schemes ("VELNOR", "MODERN", "BRAVOLT").
const PublishedColour publishedColours[] {
    { "background", 0x20000000, 0xfffafaf7, 0xff1a1a1a, 0xff000000 },
    { "foreground", 0x20000001, 0xff58423a, 0xffc1c1c1, 0xff78d9ce },
    { "accent", 0x20000002, 0xffc44e28, 0xff00a0b0, 0xff78d9ce },
    { "secondAccent", 0x20000003, 0xff14643b, 0xffedc951, 0xffdeeae8 },
    { "thirdAccent", 0x20000004, 0xff14643b, 0xffeb6841, 0xfff9f6ff },
    { "text", 0x20000005, 0xff58423a, 0xffc1c1c1, 0xffdeeae8 },
    { "buttonBackground", 0x20000014, 0x0058423a, 0x04c1c1c1, 0x2678d9ce },
    { "translucentForeground", 0x20000015, 0x3358423a, 0x66c1c1c1, 0x6678d9ce },
    { "surface", 0x2000000a, 0xfff1f0ed, 0xff4b4b4b, 0xff23403d },
    { "meterColour1", 0x20000006, 0xffc44e28, 0xfff5e19e, 0xfff9f6ff },
    { "meterColour2", 0x20000007, 0xffc44e28, 0xffedc951, 0xfff9f6ff },
    { "meterColour3", 0x20000008, 0xff6bb124, 0xff00a0b0, 0xffb49dd7 },
    { "meterColour4", 0x20000009, 0xff0e482a, 0xff00353a, 0xffa066ca },
    { "meterColour5", 0x2000000b, 0xff14643b, 0xff00a0b0, 0xffb49dd7 },
    { "meterColour6", 0x2000000c, 0xffc44e28, 0xffedc951, 0xfff9f6ff },
    { "meterColour7", 0x2000000d, 0xff1f5a7d, 0xffeb6841, 0xff78d9ce },
    { "plot", 0x2000000e, 0xff1f5a7d, 0xffedc951, 0xffa066ca },
    { "red", 0x2000000f, 0xffc44e28, 0xffff0000, 0xffff0000 },
    { "green", 0x20000010, 0xff0e482a, 0xff008000, 0xff008000 },
    { "blue", 0x20000011, 0xff1f5a7d, 0xff0000ff, 0xff0000ff },
    { "yellow", 0x20000012, 0xff6bb124, 0xffffff00, 0xffffff00 },
    { "alternateForeground", 0x20000013, 0xff58423a, 0xffc1c1c1, 0xff78d9ce },
    { "rowHighlight", 0x20000016, 0x33c44e28, 0x3300a0b0, 0x3378d9ce },
    { "textEditorBackground", juce::TextEditor::backgroundColourId, 0x1ac44e28, 0x1a00a0b0, 0x1a78d9ce },
    { "sectionBackground", 0x20000017, 0xfff4e8e1, 0xff172729, 0xff0c1614 },
    { "backgroundShade1", 0x20000018, 0xfffbfbf9, 0xff141414, 0xff000000 },
    { "backgroundShade2", 0x20000019, 0xfffcfcfa, 0xff101010, 0xff000000 },
    { "backgroundShade3", 0x2000001a, 0xffffffff, 0xff000000, 0xff000000 },
    { "derivedGreen", 0x2000001b, 0xff1d6923, 0xff5ca659, 0xff5ea65a },
    { "derivedAmber", 0x2000001c, 0xff9d5e00, 0xffd18522, 0xffc78941 },
    { "derivedRed", 0x2000001d, 0xffc74a30, 0xffed6648, 0xffe1785f },
};

juce::uint32 expectedFor (const PublishedColour& row, int scheme)
{
    return scheme == 1 ? row.modern : scheme == 2 ? row.bravolt : row.velnor;
}

std::string hex (juce::uint32 v)
{
    return "0x" + juce::String::toHexString ((juce::int64) v).paddedLeft ('0', 8).toStdString();
}

void expectScheme (VelnorLookAndFeel& lf, int expectedScheme, const std::string& context)
{
    for (const auto& row : publishedColours)
    {
        const auto found = lf.findColour (row.id).getARGB();
        EXPECT_EQ (hex (found), hex (expectedFor (row, expectedScheme))) << context << ", " << row.name;
    }
}
} // namespace

TEST (ColourSchemeTest, PublishesTheExactColoursOfEachScheme)
{
    VelnorLookAndFeel lf (nullptr);

    for (int scheme : { 0, 1, 2, 0 })
    {
        lf.setColourScheme (scheme);
        expectScheme (lf, scheme, "scheme " + std::to_string (scheme));
    }
}

TEST (ColourSchemeTest, UnknownIndicesSelectTheFirstScheme)
{
    VelnorLookAndFeel lf (nullptr);

    for (int index : { 3, 7, -1, INT_MAX, INT_MIN })
    {
        lf.setColourScheme (2);
        lf.setColourScheme (index);
        expectScheme (lf, 0, "index " + std::to_string (index));
        EXPECT_EQ (lf.currentColours.background.getARGB(), 0xfffafaf7u) << "index " << index;
    }

    // A later switch replaces every entry of the one before.
    lf.setColourScheme (2);
    lf.setColourScheme (1);
    expectScheme (lf, 1, "2 then 1");
}

TEST (ColourSchemeTest, PublishesTheStandardControlIds)
{
    VelnorLookAndFeel lf (nullptr);
    lf.setColourScheme (1);
    auto& value = lf.valueLookAndFeel;

    struct Row { const char* name; juce::LookAndFeel* target; int id; juce::uint32 expected; };
    const Row rows[] {
        { "toggle text", &lf, juce::ToggleButton::textColourId, 0xffc1c1c1 },
        { "toggle tick", &lf, juce::ToggleButton::tickColourId, 0xff00a0b0 },
        { "toggle tick disabled", &lf, juce::ToggleButton::tickDisabledColourId, 0xff1a1a1a },
        { "slider track", &lf, juce::Slider::trackColourId, 0xff00a0b0 },
        { "slider background", &lf, juce::Slider::backgroundColourId, 0xff1a1a1a },
        { "label background", &lf, juce::Label::backgroundColourId, 0x00ffffff },
        { "label editing background", &lf, juce::Label::backgroundWhenEditingColourId, 0xffc1c1c1 },
        { "label editing text", &lf, juce::Label::textWhenEditingColourId, 0xff1a1a1a },
        { "editor focused outline", &lf, juce::TextEditor::focusedOutlineColourId, 0xff00a0b0 },
        { "caret", &lf, juce::CaretComponent::caretColourId, 0xff00a0b0 },
        { "menu background", &lf, juce::PopupMenu::backgroundColourId, 0xff4b4b4b },
        { "menu highlight", &lf, juce::PopupMenu::highlightedBackgroundColourId, 0xffc1c1c1 },
        { "tooltip background", &lf, juce::TooltipWindow::backgroundColourId, 0xff434343 },
        { "tooltip outline", &lf, juce::TooltipWindow::outlineColourId, 0xffc1c1c1 },
        { "combo outline", &lf, juce::ComboBox::outlineColourId, 0xff00a0b0 },
        { "combo arrow", &lf, juce::ComboBox::arrowColourId, 0xffc1c1c1 },
        { "label id background", &lf, VelnorColourIds::labelBackgroundColourId, 0xff1a1a1a },
        { "label id second accent", &lf, VelnorColourIds::labelSecondAccentColourId, 0xffedc951 },
        { "value tooltip background", &value, juce::TooltipWindow::backgroundColourId, 0xff1a1a1a },
        { "value tooltip text", &value, juce::TooltipWindow::textColourId, 0xffc1c1c1 },
        { "value combo background", &value, juce::ComboBox::backgroundColourId, 0xff1a1a1a },
        { "value editor background", &value, juce::TextEditor::backgroundColourId, 0x1a00a0b0 },
        { "value label id accent", &value, VelnorColourIds::labelAccentColourId, 0xff00a0b0 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (hex (row.target->findColour (row.id).getARGB()), hex (row.expected)) << row.name;

    // Entries the value look and feel leaves at the framework's values in every scheme.
    for (int id : { (int) juce::TooltipWindow::outlineColourId, (int) juce::Slider::trackColourId,
                    (int) juce::ToggleButton::textColourId, (int) juce::ToggleButton::tickDisabledColourId })
    {
        const auto underModern = value.findColour (id);
        lf.setColourScheme (0);
        EXPECT_EQ (value.findColour (id), underModern) << "id " << hex ((juce::uint32) id);
        lf.setColourScheme (1);
    }
}

TEST (ColourSchemeTest, LchConversionMatchesPublishedValues)
{
    struct Row { const char* name; juce::uint32 rgb; float l, c, h; };
    // CIE LCh(ab), D65, of the sRGB primaries and grey.
    const Row rows[] {
        { "red", 0xffff0000, 53.24f, 104.55f, 40.00f },
        { "green", 0xff00ff00, 87.73f, 119.78f, 136.02f },
        { "blue", 0xff0000ff, 32.30f, 133.81f, 306.29f },
        { "mid grey", 0xff808080, 53.59f, 0.0f, -1.0f },
    };

    for (const auto& row : rows)
    {
        const auto lch = LchColour::rgbToLch (juce::Colour (row.rgb));
        EXPECT_NEAR (lch.lightness, row.l, 0.05f) << row.name;
        EXPECT_NEAR (lch.chroma, row.c, 0.05f) << row.name;
        if (row.h >= 0.0f)
        {
            EXPECT_NEAR (lch.hue, row.h, 0.05f) << row.name;
        }

        EXPECT_EQ (hex (LchColour::lchToRgb (lch.lightness, lch.chroma, lch.hue).getARGB()), hex (row.rgb))
            << row.name << " round trip";
    }

    EXPECT_EQ (LchColour::colourAtHue ({}, 0.5f).getARGB(), 0xff000000u);
}

TEST (ColourSchemeTest, PaleAccentsGiveDerivedColoursAtTheLightnessAndChromaLimits)
{
    VelnorLookAndFeel lf (nullptr);
    const auto& bravolt = lf.schemes[2];

    const std::pair<const char*, std::pair<juce::Colour, float>> derived[] {
        { "green", { bravolt.derivedGreen, 140.0f } },
        { "amber", { bravolt.derivedAmber, 70.0f } },
        { "red", { bravolt.derivedRed, 40.0f } },
    };

    for (const auto& [name, colourAndHue] : derived)
    {
        const auto lch = LchColour::rgbToLch (colourAndHue.first);
        EXPECT_NEAR (lch.lightness, 62.0f, 0.5f) << name;
        EXPECT_NEAR (lch.chroma, 50.0f, 1.0f) << name;
        EXPECT_NEAR (lch.hue, colourAndHue.second, 1.5f) << name;
    }
}
