#include "ui/FilledButton.h"

#include "processor/VelnorParameterFloat.h"
#include "ui/ControlDrawing.h"
#include "ui/UiScale.h"

FilledButton::FilledButton (const juce::String& caption, VelnorParameterFloat* scale)
    : FilledButton (caption, nullptr, 0, scale, true)
{
}

FilledButton::FilledButton (const juce::String& caption, std::unique_ptr<juce::Drawable> iconDrawable,
                            juce::uint32 iconArgb, VelnorParameterFloat* scale, bool withOutline)
    : juce::Button (caption), uiScale (scale), icon (std::move (iconDrawable)), iconColour (iconArgb), outline (withOutline)
{
    setButtonText (caption);
    setBufferedToImage (true);
    setWantsKeyboardFocus (false);
}

FilledButton::~FilledButton() = default;

void FilledButton::paintBackground (juce::Graphics& g, juce::Component& c, float alphaFactor)
{
    const auto colour = c.findColour (juce::ToggleButton::tickDisabledColourId);
    const auto alpha = juce::jmin (255, juce::roundToInt (colour.getAlpha() * alphaFactor));
    g.setColour (colour.withAlpha (static_cast<juce::uint8> (juce::jmax (0, alpha))));
    g.fillRect (0.5f, 0.5f, static_cast<float> (c.getWidth()) + 0.5f, static_cast<float> (c.getHeight()) + 0.5f);
}

juce::Font FilledButton::makeFont (juce::Component& c, float size, const VelnorParameterFloat* scale)
{
    return c.getLookAndFeel().getAlertWindowFont().withHeight (size * UiScale::factor (scale));
}

juce::Path FilledButton::makeBracketPath (int width, int height)
{
    return ControlDrawing::bracketPair (static_cast<float> (width), static_cast<float> (height),
                                        ControlDrawing::LowerBracketStart::pixelCentre);
}

void FilledButton::paintContent (juce::Graphics& g)
{
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred, true);
}

void FilledButton::drawIcon (juce::Graphics& g, juce::Colour wanted)
{
    if (icon->replaceColour (juce::Colour (iconColour), wanted))
        iconColour = wanted.getARGB();

    const auto w = getWidth();
    const auto h = getHeight();
    const auto iconBounds = icon->getDrawableBounds();
    const bool iconIsWider = iconBounds.getHeight() > 0.0f && h > 0
                             && iconBounds.getWidth() / iconBounds.getHeight() > static_cast<float> (w) / static_cast<float> (h);
    const auto p = iconMargin * static_cast<float> (iconIsWider ? w : h);
    const juce::Rectangle<float> area (p, p, static_cast<float> (w) - 2.0f * p, static_cast<float> (h) - 2.0f * p);
    icon->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

void FilledButton::paintButton (juce::Graphics& g, bool, bool isDown)
{
    paintBackground (g, *this, backgroundAlpha);
    g.setFont (makeFont (*this, fontSize, uiScale));
    const auto brackets = makeBracketPath (getWidth(), getHeight());

    auto content = findColour (juce::ToggleButton::textColourId);
    auto bracket = findColour (juce::ToggleButton::tickColourId);
    if (! isEnabled())
    {
        content = content.withAlpha (static_cast<juce::uint8> (128));
        bracket = bracket.withAlpha (static_cast<juce::uint8> (128));
    }

    if (isDown || selected)
    {
        g.fillAll (findColour (juce::ToggleButton::tickColourId));
        const auto filledContent = findColour (juce::ToggleButton::tickDisabledColourId);
        if (icon != nullptr)
        {
            drawIcon (g, filledContent);
        }
        else
        {
            g.setColour (filledContent);
            paintContent (g);
        }
        g.setColour (findColour (juce::ToggleButton::textColourId));
        g.drawRect (getLocalBounds().toFloat(), 1.0f);
        return;
    }

    if (icon != nullptr)
    {
        drawIcon (g, content);
    }
    else
    {
        g.setColour (content);
        paintContent (g);
    }

    if (outline)
    {
        g.setColour (bracket);
        g.strokePath (brackets, ControlDrawing::stroke (1.0f));
    }
}
