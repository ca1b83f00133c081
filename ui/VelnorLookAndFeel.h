#pragma once

#include "ui/ColourScheme.h"
#include "ui/ValueLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VelnorParameterFloat;

// The editor's look and feel: three colour schemes published under VelnorColourIds and
// the JUCE ids of the controls it styles, the embedded Lato fonts, and flat bracketed
// drawing of the standard controls. Message thread only.
class VelnorLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // Implemented by sliders bound to a parameter: the linear thumb shows this name
    // (at most 15 characters) and sizes its box to it.
    struct ThumbNameSource
    {
        virtual ~ThumbNameSource() = default;
        virtual juce::String getThumbName() const = 0;
    };

    // Implemented by combo boxes with a font height of their own, scaled by the UI scale.
    struct ComboBoxFontHeightSource
    {
        virtual ~ComboBoxFontHeightSource() = default;
        virtual float getComboBoxFontHeight() const = 0;
    };

    // uiScaleParameter: the "uiscale" parameter whose plain value scales the fonts; may be null.
    explicit VelnorLookAndFeel (VelnorParameterFloat* uiScaleParameter);
    ~VelnorLookAndFeel() override;

    // Makes scheme 1 ("MODERN") or 2 ("BRAVOLT") current; any other index gives 0
    // ("VELNOR"). Publishes the colours; the caller sends the look-and-feel change.
    void setColourScheme (int schemeIndex);

    // Lato in the given style and height, or the display face for its typeface names.
    // The height is not scaled.
    juce::Font getEmbeddedFont (const juce::String& typefaceName, const juce::String& styleName, float height) const;

    // The UI scale factor, 1 without a parameter.
    float getUiScale() const noexcept;

    // Scroll bars, toggle buttons, text editors, menus, combo boxes, labels, sliders, tooltips.
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    juce::Path getTickShape (float height) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    juce::Font getAlertWindowFont() override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawLinearSliderBackground (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                     float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                     juce::Slider&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                                juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    VelnorParameterFloat* const uiScale;
    ValueLookAndFeel valueLookAndFeel;
    const std::array<ColourScheme, ColourScheme::numSchemes> schemes;
    ColourScheme currentColours;
    float tooltipMaxWidth = 400.0f;
    float tooltipMaxHeight = 56.0f;

    // Process-wide, shared by every look and feel; never null.
    const juce::Font* const regularFont;
    const juce::Font* const boldFont;
    const juce::Font* const hairlineFont;
    const juce::Font* const displayFont;

private:
    static std::array<ColourScheme, ColourScheme::numSchemes> createSchemes();
    static void deriveAccentColours (ColourScheme& scheme);
    juce::TextLayout layoutTooltip (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelnorLookAndFeel)
};
