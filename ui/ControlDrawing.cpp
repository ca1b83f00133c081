#include "ui/ControlDrawing.h"

#include <cmath>

namespace ControlDrawing
{
float pixelCentre (float v) noexcept
{
    return std::floor (v) + 0.5f;
}

juce::PathStrokeType stroke (float thickness, juce::PathStrokeType::EndCapStyle ends) noexcept
{
    return { thickness, juce::PathStrokeType::mitered, ends };
}

juce::Path bracket (juce::Point<float> armEnd, juce::Point<float> corner,
                    juce::Point<float> otherCorner, juce::Point<float> otherArmEnd)
{
    juce::Path path;
    path.startNewSubPath (armEnd);
    path.lineTo (corner);
    path.lineTo (otherCorner);
    path.lineTo (otherArmEnd);
    return path;
}

juce::Path sideBrackets (float left, float top, float right, float bottom, float leftArmEnd, float rightArmEnd)
{
    auto path = bracket ({ leftArmEnd, top }, { left, top }, { left, bottom }, { leftArmEnd, bottom });
    path.addPath (bracket ({ rightArmEnd, top }, { right, top }, { right, bottom }, { rightArmEnd, bottom }));
    return path;
}

juce::Path edgeBrackets (float left, float top, float right, float bottom, float upperArmEnd, float lowerArmEnd)
{
    auto path = bracket ({ left, upperArmEnd }, { left, top }, { right, top }, { right, upperArmEnd });
    path.addPath (bracket ({ left, lowerArmEnd }, { left, bottom }, { right, bottom }, { right, lowerArmEnd }));
    return path;
}

juce::Path frameOpenAtBottom (float left, float top, float right, float bottom, float gapLeft, float gapRight)
{
    juce::Path path;
    path.startNewSubPath (gapLeft, bottom);
    path.lineTo (left, bottom);
    path.lineTo (left, top);
    path.lineTo (right, top);
    path.lineTo (right, bottom);
    path.lineTo (gapRight, bottom);
    return path;
}

juce::Path comboBoxChevron (int x, int y, int w, int h)
{
    const auto bx = static_cast<float> (x);
    const auto by = static_cast<float> (y);
    const auto bw = static_cast<float> (w);
    const auto bh = static_cast<float> (h);
    const auto armsY = pixelCentre (by + 0.375f * bh);

    juce::Path chevron;
    chevron.startNewSubPath (pixelCentre (bx + 0.25f * bw), armsY);
    chevron.lineTo (pixelCentre (bx + 0.5f * bw), pixelCentre (by + 0.625f * bh));
    chevron.lineTo (pixelCentre (bx + 0.75f * bw), armsY);
    return chevron;
}

juce::Path upperBracket (float w, float h)
{
    const auto yA = pixelCentre (0.25f * h);
    const auto xR = pixelCentre (w - 1.0f);
    return bracket ({ 0.5f, yA }, { 0.5f, 0.5f }, { xR, 0.5f }, { xR, yA });
}

juce::Path lowerBracket (float w, float h, LowerBracketStart start)
{
    const auto yB = pixelCentre (0.75f * h);
    const auto xR = pixelCentre (w - 1.0f);
    const auto yE = pixelCentre (h - 1.0f);
    return bracket ({ start == LowerBracketStart::edge ? 0.0f : 0.5f, yB }, { 0.5f, yE }, { xR, yE }, { xR, yB });
}

juce::Path bracketPair (float w, float h, LowerBracketStart start)
{
    auto path = upperBracket (w, h);
    path.addPath (lowerBracket (w, h, start));
    return path;
}

juce::Path tickShape (float height)
{
    juce::Path p;
    p.startNewSubPath (-0.5f, -0.5f);
    p.startNewSubPath (0.5f, 0.5f);
    p.addEllipse (-0.2f * height, -0.2f * height, 0.4f * height, 0.4f * height);
    return p;
}

void idealPopupMenuItemSize (const juce::Font& menuFont, const juce::String& text, bool isSeparator,
                             int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = menuFont;

    if (standardMenuItemHeight > 0)
    {
        const auto maxHeight = 1.5f * static_cast<float> (standardMenuItemHeight);
        idealHeight = static_cast<int> (maxHeight);

        if (font.getHeight() > maxHeight)
            font.setHeight (maxHeight);
    }
    else
    {
        idealHeight = juce::roundToInt (1.5f * font.getHeight());
    }

    idealWidth = static_cast<int> (std::ceil (font.getStringWidthFloat (text))) + 2 * idealHeight;
}

void drawBracketComboBox (juce::Graphics& g, int width, int height,
                          int arrowX, int arrowY, int arrowW, int arrowH, juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.strokePath (upperBracket (w, h), stroke (1.0f));
    g.strokePath (lowerBracket (w, h, LowerBracketStart::edge), stroke (1.0f));

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (comboBoxChevron (arrowX, arrowY, arrowW, arrowH), stroke (0.5f));
}
} // namespace ControlDrawing
