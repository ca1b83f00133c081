#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Text for the preset browser. The embedded faces have no italic cut and the framework's
// software renderer does not slant a face by itself, so italic text is drawn slanted about
// its area's vertical centre.
namespace PresetBrowserText
{
inline void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification justification,
                  bool useEllipsis, bool italic)
{
    if (! italic)
    {
        g.drawText (text, area, justification, useEllipsis);
        return;
    }

    constexpr float slant = 0.2f;
    const juce::Graphics::ScopedSaveState state (g);
    const auto centreY = static_cast<float> (area.getCentreY());
    g.addTransform (juce::AffineTransform::shear (-slant, 0.0f).translated (slant * centreY, 0.0f));
    g.drawText (text, area, justification, useEllipsis);
}
} // namespace PresetBrowserText
