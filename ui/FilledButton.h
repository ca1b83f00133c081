#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VelnorParameterFloat;

// The standard push button: text or icon on a translucent background with corner
// brackets, and a filled look while pressed or `selected`. Owners tune the public members.
class FilledButton : public juce::Button
{
public:
    FilledButton (const juce::String& text, VelnorParameterFloat* uiScale);
    FilledButton (const juce::String& text, std::unique_ptr<juce::Drawable> icon, juce::uint32 iconColour,
                  VelnorParameterFloat* uiScale, bool outline);
    ~FilledButton() override;

    void paintButton (juce::Graphics& g, bool mouseOver, bool buttonDown) override;

    // Draws the content without an icon: by default the text, centred, cut short with an
    // ellipsis when too wide. Colour and font are already set on g.
    virtual void paintContent (juce::Graphics& g);

    // Shared by the filled toggle: background fill, scaled font and the bracket outline.
    static void paintBackground (juce::Graphics& g, juce::Component& c, float backgroundAlpha);
    static juce::Font makeFont (juce::Component& c, float fontSize, const VelnorParameterFloat* uiScale);
    static juce::Path makeBracketPath (int width, int height);

    bool selected = false;
    VelnorParameterFloat* uiScale = nullptr;
    float backgroundAlpha = 0.66f;
    float fontSize = 12.0f;
    std::unique_ptr<juce::Drawable> icon;
    juce::uint32 iconColour = 0;
    float iconMargin = 0.1f;
    bool outline = true;

    // The names the pages use for `selected` and `backgroundAlpha`; writing them does not repaint.
    bool& highlighted = selected;
    float& fillAlpha = backgroundAlpha;

private:
    void drawIcon (juce::Graphics& g, juce::Colour wanted);
};
