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

juce::Path upperBracket (float w, float h)
{
    const auto yA = pixelCentre (0.25f * h);
    const auto xR = pixelCentre (w - 1.0f);

    juce::Path upper;
    upper.startNewSubPath (0.5f, yA);
    upper.lineTo (0.5f, 0.5f);
    upper.lineTo (xR, 0.5f);
    upper.lineTo (xR, yA);
    return upper;
}

juce::Path lowerBracket (float w, float h, LowerBracketStart start)
{
    const auto yB = pixelCentre (0.75f * h);
    const auto xR = pixelCentre (w - 1.0f);
    const auto yE = pixelCentre (h - 1.0f);

    juce::Path lower;
    lower.startNewSubPath (start == LowerBracketStart::edge ? 0.0f : 0.5f, yB);
    lower.lineTo (0.5f, yE);
    lower.lineTo (xR, yE);
    lower.lineTo (xR, yB);
    return lower;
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

    const auto bx = static_cast<float> (arrowX);
    const auto by = static_cast<float> (arrowY);
    const auto bw = static_cast<float> (arrowW);
    const auto bh = static_cast<float> (arrowH);

    juce::Path arrow;
    arrow.startNewSubPath (pixelCentre (bx + 0.25f * bw), pixelCentre (by + 0.375f * bh));
    arrow.lineTo (pixelCentre (bx + 0.5f * bw), pixelCentre (by + 0.625f * bh));
    arrow.lineTo (pixelCentre (bx + 0.75f * bw), pixelCentre (by + 0.375f * bh));

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.strokePath (arrow, stroke (0.5f));
}
} // namespace ControlDrawing
