#include "ui/LabelTextWidth.h"

#include <cmath>

int getLabelTextWidth (const juce::Label& label)
{
    // getLabelFont only reads the label; the framework declares it non-const.
    auto& readable = const_cast<juce::Label&> (label);
    const auto font = readable.getLookAndFeel().getLabelFont (readable);
    return static_cast<int> (std::ceil (font.getStringWidthFloat (label.getText())));
}
