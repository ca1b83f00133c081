#include "processor/VelnorParameterFloat.h"
#include "ui/EmbeddedFonts.h"
#include "ui/VelnorLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Pixels of a dark text drawn on white, weighted by how dark they are.
double inkOf (const juce::Font& font, const juce::String& text)
{
    juce::Image image (juce::Image::RGB, 300, 60, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont (font.withHeight (40.0f));
    g.drawText (text, image.getBounds(), juce::Justification::centred, false);

    double ink = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += 1.0 - image.getPixelAt (x, y).getBrightness();
    return ink;
}

struct UiScale
{
    VelnorParameterFloat parameter { juce::ParameterID { "uiscale", 1 }, "UI Scale", 0.5f, 4.0f, 1.0f };

    explicit UiScale (float plain) { parameter.setValue (parameter.convertToNormalised (plain)); }
};
} // namespace

TEST (LookAndFeelFontsTest, LatoLoadsFromTheEmbeddedFiles)
{
    VelnorLookAndFeel lf (nullptr);

    struct Row { const char* name; const juce::Font* font; const char* style; };
    const Row rows[] { { "regular", lf.regularFont, "Regular" },
                       { "bold", lf.boldFont, "Bold" },
                       { "hairline", lf.hairlineFont, "Hairline" } };

    for (const auto& row : rows)
    {
        auto typeface = row.font->getTypefacePtr();
        ASSERT_NE (typeface, nullptr) << row.name;
        EXPECT_EQ (typeface->getName(), "Lato") << row.name;
        EXPECT_EQ (typeface->getStyle(), row.style) << row.name;
        EXPECT_FLOAT_EQ (row.font->getHeight(), 14.0f) << row.name;
    }

    // The weights really differ on screen: bold lays down more ink than regular, hairline less.
    const auto regular = inkOf (*lf.regularFont, "Orbisk 123");
    EXPECT_GT (regular, 100.0);
    EXPECT_GT (inkOf (*lf.boldFont, "Orbisk 123"), regular * 1.2);
    EXPECT_LT (inkOf (*lf.hairlineFont, "Orbisk 123"), regular * 0.6);
}

TEST (LookAndFeelFontsTest, LookAndFeelsShareOneSetOfTypefaces)
{
    VelnorLookAndFeel first (nullptr);
    auto second = std::make_unique<VelnorLookAndFeel> (nullptr);

    EXPECT_EQ (first.regularFont->getTypefacePtr(), second->regularFont->getTypefacePtr());
    EXPECT_EQ (first.boldFont, second->boldFont);

    const auto regular = first.regularFont->getTypefacePtr();
    second.reset();
    EXPECT_EQ (VelnorLookAndFeel (nullptr).regularFont->getTypefacePtr(), regular);
}

TEST (LookAndFeelFontsTest, EmbeddedFontFollowsNameAndStyle)
{
    VelnorLookAndFeel lf (nullptr);
    const auto display = EmbeddedFonts::getDisplay().getTypefacePtr();

    struct Row { const char* typeface; const char* style; const juce::Typeface* expected; const char* expectedStyle; };
    const Row rows[] {
        { "Redevezo", "Bold", display.get(), nullptr },
        { "Kelvaro", "Narrow", display.get(), nullptr },
        { "Lato", "Narrow", lf.hairlineFont->getTypefacePtr().get(), "Hairline" },
        { "", "Bold", lf.boldFont->getTypefacePtr().get(), "Bold" },
        { "kelvaro", "Regular", lf.regularFont->getTypefacePtr().get(), "Regular" },
        { "Anything", "Italic", nullptr, "Italic" },
    };

    for (const auto& row : rows)
    {
        const auto font = lf.getEmbeddedFont (row.typeface, row.style, 23.0f);
        const auto context = juce::String (row.typeface) + "/" + row.style;
        EXPECT_FLOAT_EQ (font.getHeight(), 23.0f) << context;
        if (row.expected != nullptr)
        {
            EXPECT_EQ (font.getTypefacePtr().get(), row.expected) << context;
        }
        if (row.expectedStyle != nullptr)
        {
            EXPECT_EQ (font.getTypefaceStyle(), row.expectedStyle) << context;
        }
    }
}

TEST (LookAndFeelFontsTest, FontGettersApplyTheUiScaleWhereTheyShould)
{
    UiScale scale (2.0f);
    VelnorLookAndFeel scaled (&scale.parameter);
    VelnorLookAndFeel unscaled (nullptr);

    EXPECT_FLOAT_EQ (scaled.getPopupMenuFont().getHeight(), 28.0f);
    EXPECT_EQ (scaled.getPopupMenuFont().getTypefaceStyle(), "Bold");
    EXPECT_FLOAT_EQ (unscaled.getPopupMenuFont().getHeight(), 14.0f);

    // The alert font is the unscaled base text face.
    EXPECT_FLOAT_EQ (scaled.getAlertWindowFont().getHeight(), 14.0f);
    EXPECT_EQ (scaled.getAlertWindowFont().getTypefacePtr(), scaled.regularFont->getTypefacePtr());

    juce::ComboBox box;
    EXPECT_FLOAT_EQ (scaled.getComboBoxFont (box).getHeight(), 30.0f);
    EXPECT_FLOAT_EQ (unscaled.getComboBoxFont (box).getHeight(), 15.0f);

    juce::Label label;
    label.setSize (100, 12);
    label.setFont (juce::Font (20.7f, juce::Font::bold));
    const auto labelFont = unscaled.getLabelFont (label);
    EXPECT_FLOAT_EQ (labelFont.getHeight(), 12.0f);
    EXPECT_EQ (labelFont.getTypefacePtr(), unscaled.boldFont->getTypefacePtr());

    label.setSize (100, 40);
    EXPECT_FLOAT_EQ (unscaled.getLabelFont (label).getHeight(), 20.0f);

    // Value read-outs keep fixed heights whatever the scale.
    EXPECT_FLOAT_EQ (scaled.valueLookAndFeel.getPopupMenuFont().getHeight(), 18.0f);
    EXPECT_FLOAT_EQ (scaled.valueLookAndFeel.getComboBoxFont (box).getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (scaled.valueLookAndFeel.getLabelFont (label).getHeight(), 20.7f);
}

TEST (LookAndFeelFontsTest, PopupMenuItemSizes)
{
    UiScale scale (2.0f);
    VelnorLookAndFeel scaled (&scale.parameter);
    VelnorLookAndFeel unscaled (nullptr);

    struct Row { const char* name; VelnorLookAndFeel* lf; bool separator; int standard; int height; int width; };
    const Row rows[] {
        { "standard 20", &scaled, false, 20, 30, -1 },
        { "standard 20, unscaled", &unscaled, false, 20, 30, -1 },
        { "no standard, scale 2", &scaled, false, 0, 42, -1 },
        { "separator, no standard", &unscaled, true, 0, 10, 50 },
        { "separator, standard 24", &unscaled, true, 24, 12, 50 },
    };

    for (const auto& row : rows)
    {
        int width = 0, height = 0;
        row.lf->getIdealPopupMenuItemSize ("Preset", row.separator, row.standard, width, height);
        EXPECT_EQ (height, row.height) << row.name;
        if (row.width >= 0)
            EXPECT_EQ (width, row.width) << row.name;
        else
            EXPECT_GT (width, 2 * height) << row.name;
    }
}
