#include "ui/VelnorLookAndFeel.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/ControlDrawing.h"
#include "ui/EmbeddedFonts.h"
#include "ui/LchColour.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"
#include "ui/VelnorComboBoxLabel.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

using ControlDrawing::pixelCentre;
using ControlDrawing::stroke;

static_assert (int { VelnorButtonColourIds::contentColourId } == int { juce::ToggleButton::textColourId });
static_assert (int { VelnorButtonColourIds::fillColourId } == int { juce::ToggleButton::tickColourId });
static_assert (int { VelnorButtonColourIds::fillBackgroundColourId } == int { juce::ToggleButton::tickDisabledColourId });

namespace
{
constexpr int maxThumbNameLength = 15;

// Entries that the look and feel and its value look and feel publish alike.
void setSharedColours (juce::LookAndFeel& lf, const ColourScheme& c)
{
    lf.setColour (juce::ToggleButton::tickColourId, c.accent);

    lf.setColour (juce::Label::backgroundColourId, juce::Colours::white.withAlpha ((juce::uint8) 0));
    lf.setColour (juce::Label::textColourId, c.text);
    lf.setColour (juce::Label::outlineWhenEditingColourId, c.text);
    lf.setColour (juce::Label::backgroundWhenEditingColourId, c.foreground);
    lf.setColour (juce::Label::textWhenEditingColourId, c.background);

    lf.setColour (juce::TextEditor::backgroundColourId, c.textEditorBackground);
    lf.setColour (juce::TextEditor::textColourId, c.foreground);
    lf.setColour (juce::TextEditor::outlineColourId, c.foreground);
    lf.setColour (juce::TextEditor::highlightColourId, c.foreground);
    lf.setColour (juce::TextEditor::focusedOutlineColourId, c.accent);
    lf.setColour (juce::CaretComponent::caretColourId, c.accent);
    lf.setColour (juce::TextEditor::highlightedTextColourId, c.background);

    lf.setColour (juce::PopupMenu::backgroundColourId, c.surface);
    lf.setColour (juce::PopupMenu::textColourId, c.text);
    lf.setColour (juce::PopupMenu::headerTextColourId, c.text);
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, c.foreground);
    lf.setColour (juce::PopupMenu::highlightedTextColourId, c.background);

    lf.setColour (juce::ComboBox::backgroundColourId, c.background);
    lf.setColour (juce::ComboBox::textColourId, c.text);
    lf.setColour (juce::ComboBox::outlineColourId, c.accent);
    lf.setColour (juce::ComboBox::buttonColourId, c.foreground);
    lf.setColour (juce::ComboBox::arrowColourId, c.foreground);

    lf.setColour (VelnorColourIds::labelBackgroundColourId, c.background);
    lf.setColour (VelnorColourIds::labelAccentColourId, c.accent);
    lf.setColour (VelnorColourIds::labelSecondAccentColourId, c.secondAccent);
}

// The thumb's caption for a parameter slider (possibly empty); none for any other slider,
// which gets the fixed label and box widths instead of the caption's.
std::optional<juce::String> thumbNameOf (const juce::Slider& slider)
{
    if (const auto* named = dynamic_cast<const VelnorLookAndFeel::ThumbNameSource*> (&slider))
        return named->getThumbName().substring (0, maxThumbNameLength);

    return std::nullopt;
}

bool isHorizontal (juce::Slider::SliderStyle style) noexcept
{
    return style == juce::Slider::LinearHorizontal || style == juce::Slider::LinearBar;
}

bool isVertical (juce::Slider::SliderStyle style) noexcept
{
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical;
}
} // namespace

VelnorLookAndFeel::VelnorLookAndFeel (VelnorParameterFloat* uiScaleParameter)
    : uiScale (uiScaleParameter),
      schemes (createSchemes()),
      regularFont (&EmbeddedFonts::getRegular()),
      boldFont (&EmbeddedFonts::getBold()),
      hairlineFont (&EmbeddedFonts::getHairline()),
      displayFont (&EmbeddedFonts::getDisplay())
{
    setColourScheme (ColourScheme::velnor);
}

std::array<ColourScheme, ColourScheme::numSchemes> VelnorLookAndFeel::createSchemes()
{
    std::array<ColourScheme, ColourScheme::numSchemes> result { ColourScheme::create (ColourScheme::velnor),
                                                               ColourScheme::create (ColourScheme::modern),
                                                               ColourScheme::create (ColourScheme::bravolt) };
    for (auto& scheme : result)
        deriveAccentColours (scheme);
    return result;
}

// derivedGreen, derivedAmber and derivedRed: colours at hues 140, 70 and 40 degrees on the
// accents' hue circle, lightness kept within 35..62 and chroma at least 50.
void VelnorLookAndFeel::deriveAccentColours (ColourScheme& scheme)
{
    std::vector<LchColour> accents { LchColour::rgbToLch (scheme.accent),
                                     LchColour::rgbToLch (scheme.secondAccent),
                                     LchColour::rgbToLch (scheme.thirdAccent) };
    std::stable_sort (accents.begin(), accents.end(),
                      [] (const LchColour& a, const LchColour& b) { return a.hue < b.hue; });

    const std::pair<float, ColourScheme::Field> targets[] { { 140.0f, &ColourScheme::derivedGreen },
                                                            { 70.0f, &ColourScheme::derivedAmber },
                                                            { 40.0f, &ColourScheme::derivedRed } };

    for (const auto& [hue, field] : targets)
    {
        const auto onCircle = LchColour::rgbToLch (LchColour::colourAtHue (accents, hue / 360.0f));
        const auto lightness = std::clamp (onCircle.lightness, 35.0f, 62.0f);
        const auto chroma = std::max (onCircle.chroma, 50.0f);
        scheme.*field = LchColour::lchToRgb (lightness, chroma, hue);
    }
}

VelnorLookAndFeel::~VelnorLookAndFeel() = default;

void VelnorLookAndFeel::setColourScheme (int schemeIndex)
{
    // Hosts and old states may hold any number here; everything unknown is the first scheme.
    const auto index = (schemeIndex == ColourScheme::modern || schemeIndex == ColourScheme::bravolt)
                           ? schemeIndex
                           : static_cast<int> (ColourScheme::velnor);
    currentColours = schemes[static_cast<size_t> (index)];
    const auto& c = currentColours;

    for (const auto& [id, field] : ColourScheme::getPublishedFields())
        setColour (id, c.*field);

    setColour (juce::ToggleButton::textColourId, c.text);
    setColour (juce::ToggleButton::tickDisabledColourId, c.background);

    setColour (juce::Slider::backgroundColourId, c.background);
    setColour (juce::Slider::textBoxBackgroundColourId, c.background);
    setColour (juce::Slider::thumbColourId, c.accent);
    setColour (juce::Slider::trackColourId, c.accent);
    setColour (juce::Slider::textBoxTextColourId, c.text);

    setColour (juce::TooltipWindow::backgroundColourId, c.background.interpolatedWith (c.foreground, 0.25f));
    setColour (juce::TooltipWindow::textColourId, c.foreground);
    setColour (juce::TooltipWindow::outlineColourId, c.foreground);

    setSharedColours (*this, c);

    setSharedColours (valueLookAndFeel, c);
    valueLookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, c.background);
    valueLookAndFeel.setColour (juce::TooltipWindow::textColourId, c.text);
}

juce::Font VelnorLookAndFeel::getEmbeddedFont (const juce::String& typefaceName, const juce::String& styleName,
                                               float height) const
{
    if (typefaceName == EmbeddedFonts::displayFaceName || typefaceName == EmbeddedFonts::displayFaceAlias)
        return EmbeddedFonts::getDisplay().withHeight (height);

    if (styleName == "Bold")
        return boldFont->withHeight (height);

    if (styleName == "Narrow")
        return hairlineFont->withHeight (height);

    auto font = regularFont->withHeight (height);
    font.setTypefaceStyle (styleName);
    return font;
}

float VelnorLookAndFeel::getUiScale() const noexcept
{
    return UiScale::factor (uiScale);
}

void VelnorLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                       bool, int thumbStartPosition, int thumbSize, bool isMouseOver,
                                       bool isMouseDown)
{
    g.setColour (currentColours.rowHighlight.withAlpha ((juce::uint8) 0x26));
    g.fillRect (x, y, width, height);

    g.setColour (currentColours.rowHighlight.withAlpha ((juce::uint8) (isMouseOver || isMouseDown ? 0xbf : 0x59)));
    g.fillRect (0, thumbStartPosition, width, thumbSize);
}

juce::Path VelnorLookAndFeel::getTickShape (float height)
{
    return ControlDrawing::tickShape (height);
}

void VelnorLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto w = static_cast<float> (button.getWidth());
    const auto h = static_cast<float> (button.getHeight());
    const auto s = juce::jmin (w, h);
    const auto xo = (w - s) / 2.0f;
    const auto yo = (h - s) / 2.0f;
    const auto k = static_cast<float> (static_cast<int> (0.3f * s + 0.5f));

    const auto left = pixelCentre (xo);
    const auto top = pixelCentre (yo);
    const auto bottom = pixelCentre (yo + s - 1.0f);
    const auto right = pixelCentre (xo + s - 1.0f);
    const auto innerRight = pixelCentre (xo + s) - k;
    const auto brackets = ControlDrawing::sideBrackets (left, top, right, bottom, left + k - 1.0f, innerRight);

    g.setColour (button.findColour (juce::ToggleButton::tickColourId));

    if (button.getToggleState())
    {
        const auto dot = 0.35f * s;
        g.fillEllipse ((w - dot) / 2.0f, (h - dot) / 2.0f, dot, dot);
    }

    g.strokePath (brackets, stroke (1.0f));
}

juce::Font VelnorLookAndFeel::getAlertWindowFont()
{
    return getEmbeddedFont ({}, "Regular", 14.0f);
}

void VelnorLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, juce::jmin (w / 2.0f, h / 2.0f, 5.0f));
}

void VelnorLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

juce::Font VelnorLookAndFeel::getPopupMenuFont()
{
    return boldFont->withHeight (14.0f * getUiScale());
}

void VelnorLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                   int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    ControlDrawing::idealPopupMenuItemSize (getPopupMenuFont(), text, isSeparator, standardMenuItemHeight,
                                            idealWidth, idealHeight);
}

void VelnorLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                      int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    ControlDrawing::drawBracketComboBox (g, width, height, buttonX, buttonY, buttonW, buttonH, box);
}

juce::Font VelnorLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    auto base = 15.0f;

    if (const auto* source = dynamic_cast<const ComboBoxFontHeightSource*> (&box))
        base = source->getComboBoxFontHeight();

    return getAlertWindowFont().withHeight (getUiScale() * base);
}

juce::Label* VelnorLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    // The combo box takes ownership.
    return new VelnorComboBoxLabel (uiScale);
}

void VelnorLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - box.getHeight() + 3, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font VelnorLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto labelFont = label.getFont();
    juce::String typefaceName;

    if (auto typeface = labelFont.getTypefacePtr())
        typefaceName = typeface->getName();

    const auto height = juce::jmin (static_cast<float> (static_cast<int> (labelFont.getHeight())),
                                    static_cast<float> (label.getHeight()));
    return getEmbeddedFont (typefaceName, labelFont.getTypefaceStyle(), height);
}

void VelnorLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                          juce::Slider& slider)
{
    drawLinearSliderBackground (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
    drawLinearSliderThumb (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos, style, slider);
}

void VelnorLookAndFeel::drawLinearSliderBackground (juce::Graphics& g, int, int, int, int, float sliderPos, float,
                                                    float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Sizes are the whole slider's, whatever area JUCE lays the track out in.
    const auto w = static_cast<float> (slider.getWidth());
    const auto h = static_cast<float> (slider.getHeight());
    const auto track = slider.findColour (juce::Slider::trackColourId);
    const auto dimmed = track.interpolatedWith (currentColours.background, 0.5f);

    juce::Path value;

    if (isHorizontal (style))
    {
        const auto name = thumbNameOf (slider);
        const auto labelWidth = ! name ? 24.0f
                                       : std::ceil (regularFont->withHeight (h - 2.0f).getStringWidthFloat (*name)) + 2.0f;
        const auto y = pixelCentre (h / 2.0f);
        const auto startX = pixelCentre (labelWidth / 2.0f);
        const auto valueX = pixelCentre (labelWidth / 2.0f + (w - labelWidth) * sliderPos / w);
        const auto endX = pixelCentre (w - labelWidth / 2.0f);

        g.setColour (dimmed);
        g.drawLine (startX, y, endX, y, 1.0f);
        value.startNewSubPath (startX, y);
        value.lineTo (valueX, y);
    }
    else if (isVertical (style))
    {
        const auto x = pixelCentre (w / 2.0f);
        const auto startY = pixelCentre (h - 12.0f);
        const auto valueY = pixelCentre (12.0f + (h - 24.0f) * sliderPos / h);

        g.setColour (dimmed);
        g.drawLine (x, 12.0f, x, startY, 1.0f);
        value.startNewSubPath (x, startY);
        value.lineTo (x, valueY);
    }
    else
    {
        return;
    }

    g.setColour (track);
    g.strokePath (value, stroke (1.0f));
}

void VelnorLookAndFeel::drawLinearSliderThumb (juce::Graphics& g, int, int, int, int, float sliderPos, float, float,
                                               juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto w = static_cast<float> (slider.getWidth());
    const auto h = static_cast<float> (slider.getHeight());
    const auto name = thumbNameOf (slider);

    juce::Path brackets;
    juce::Rectangle<int> textArea;

    g.setColour (slider.findColour (juce::Slider::backgroundColourId));

    if (isHorizontal (style))
    {
        const auto t = juce::jmin (h, 24.0f);
        const auto bw = ! name ? 36.0f
                               : std::ceil (regularFont->withHeight (t - 2.0f).getStringWidthFloat (*name)) + 2.0f;
        const auto xo = (w - bw) * sliderPos / w;
        const auto q = t / 2.0f;
        const auto e = t / 4.0f;
        const auto yT = h / 2.0f - q + 1.0f;
        const auto yB = h / 2.0f - 1.0f + q;
        const auto l = pixelCentre (1.0f + xo);
        const auto r = pixelCentre (bw - 1.0f + xo);

        brackets = ControlDrawing::edgeBrackets (l, pixelCentre (yT), r, pixelCentre (yB),
                                                 pixelCentre (yT + e), pixelCentre (yB - e));

        g.fillRect (std::floor (1.0f + xo) - 0.5f, 0.0f, bw, t);
        textArea = { static_cast<int> (l - 1.0f), static_cast<int> (yT - 1.0f), static_cast<int> (bw), static_cast<int> (t) };
    }
    else if (isVertical (style))
    {
        const auto bw = ! name ? juce::jmin (w, 36.0f)
                               : juce::jmin (std::ceil (regularFont->withHeight (22.0f).getStringWidthFloat (*name)) + 2.0f, w);
        const auto yo = (h - 24.0f) * sliderPos / h;
        const auto a = std::floor (yo + 1.0f);
        const auto top = a + 0.5f;
        const auto bottom = pixelCentre (yo + 23.0f);
        const auto c = std::floor (1.0f - bw / 2.0f + w / 2.0f);
        const auto d = std::floor (bw / 2.0f - 1.0f + w / 2.0f);

        brackets = ControlDrawing::sideBrackets (c + 0.5f, top, d + 0.5f, bottom, c + 8.5f, d - 7.5f);

        g.fillRect (c - 0.5f, a - 0.5f, bw, 24.0f);
        textArea = { static_cast<int> (c - 0.5f), static_cast<int> (a - 0.5f), static_cast<int> (bw), 24 };
    }
    else
    {
        return;
    }

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    g.setFont (*regularFont);
    g.drawFittedText (name.value_or (juce::String()), textArea, juce::Justification::centred, 1);
    g.strokePath (brackets, stroke (1.0f));
}

void VelnorLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float sliderPosProportional,
                                          float, float, juce::Slider& slider)
{
    const auto w = static_cast<float> (slider.getWidth());
    const auto h = static_cast<float> (slider.getHeight());
    const auto s = juce::jmin (w, h);
    const auto ox = (w - s) / 2.0f;
    const auto oy = (h - s) / 2.0f;

    const juce::Point<float> corners[] { { ox + 0.2f * s, oy + s }, { ox, oy + s }, { ox, oy },
                                         { ox + s, oy }, { ox + s, oy + s }, { ox + 0.8f * s, oy + s } };

    juce::Path track;
    track.startNewSubPath (corners[0]);
    for (size_t i = 1; i < std::size (corners); ++i)
        track.lineTo (corners[i]);

    const auto p = juce::jlimit (0.0f, 1.0f, sliderPosProportional);
    const auto distance = p * track.getLength();
    const auto q = track.getPointAlongPath (distance);

    juce::Path value;
    value.startNewSubPath (corners[0]);
    auto covered = 0.0f;

    for (size_t i = 1; i < std::size (corners); ++i)
    {
        covered += corners[i - 1].getDistanceFrom (corners[i]);
        if (covered >= distance)
            break;
        value.lineTo (corners[i]);
    }

    value.lineTo (q);

    juce::Path pointer;
    pointer.startNewSubPath (q);
    pointer.lineTo (w / 2.0f, h / 2.0f);

    g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
    g.strokePath (track, stroke (2.0f));
    g.setColour (slider.findColour (juce::Slider::rotarySliderOutlineColourId));
    g.strokePath (value, stroke (2.0f));
    g.strokePath (pointer, stroke (2.0f));
}

juce::TextLayout VelnorLookAndFeel::layoutTooltip (const juce::String& text)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, juce::Font(), findColour (juce::TooltipWindow::textColourId));

    juce::TextLayout layout;
    layout.createLayout (s, tooltipMaxWidth, tooltipMaxHeight);
    return layout;
}

juce::Rectangle<int> VelnorLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltip (tipText);
    const auto w = static_cast<int> (layout.getWidth() + 10.0f);
    const auto h = static_cast<int> (layout.getHeight() + 6.0f);

    const auto x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 10) : screenPos.x + 10;
    const auto y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;

    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void VelnorLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (0, 0, width, height, 1);

    layoutTooltip (text).draw (g, juce::Rectangle<int> (width, height).toFloat());
}
