#include "pages/presets/TagsSummary.h"

#include "ui/LabelTextWidth.h"
#include "ui/UiScale.h"
#include "ui/VelnorLabel.h"

#include <cmath>

juce::String summariseTags (const juce::StringArray& tags, int width, const juce::Font& font)
{
    juce::String full, shown;

    for (int i = 0; i < tags.size(); ++i)
    {
        if (i > 0)
            full << ", ";
        full << tags[i];

        const auto last = i == tags.size() - 1;
        const auto candidate = last ? full : full + " + " + juce::String (tags.size() - 1 - i) + " more";

        if (static_cast<int> (std::ceil (font.getStringWidthFloat (candidate))) <= width)
            shown = candidate;
    }

    return shown;
}

int measureScaledLabel (VelnorLabel& label, float s)
{
    label.setFont (label.getFont().withHeight (label.getFontHeight() * s));
    return getLabelTextWidth (label);
}
