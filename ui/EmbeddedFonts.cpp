#include "ui/EmbeddedFonts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <OrbiskBinaryData.h>

#include <memory>

namespace
{
const juce::Font& holdFont (std::unique_ptr<juce::Font>& holder, const char* fileName)
{
    if (holder == nullptr)
    {
        if (auto typeface = EmbeddedFonts::loadTypeface (fileName))
            holder = std::make_unique<juce::Font> (typeface);
        else
            holder = std::make_unique<juce::Font>(); // keeps text drawable if a file is missing
    }

    return *holder;
}

bool prefersDetailedOutlines()
{
    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return static_cast<int> (display->scale) >= 2;

    return false;
}

std::unique_ptr<juce::Font> regularHolder, boldHolder, hairlineHolder, displayHolder;
} // namespace

juce::Typeface::Ptr EmbeddedFonts::loadTypeface (const char* originalFileName)
{
    for (int i = 0; i < OrbiskBinaryData::namedResourceListSize; ++i)
    {
        const auto* name = OrbiskBinaryData::namedResourceList[i];

        if (juce::String (OrbiskBinaryData::getNamedResourceOriginalFilename (name)) != originalFileName)
            continue;

        int size = 0;
        if (const auto* data = OrbiskBinaryData::getNamedResource (name, size); data != nullptr && size > 0)
            return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }

    return nullptr;
}

const juce::Font& EmbeddedFonts::getRegular() { return holdFont (regularHolder, "Lato-Regular.ttf"); }
const juce::Font& EmbeddedFonts::getBold() { return holdFont (boldHolder, "Lato-Bold.ttf"); }
const juce::Font& EmbeddedFonts::getHairline() { return holdFont (hairlineHolder, "Lato-Hairline.ttf"); }

const juce::Font& EmbeddedFonts::getDisplay()
{
    if (displayHolder == nullptr)
    {
        const auto detailed = prefersDetailedOutlines();
        auto typeface = loadTypeface (detailed ? displayFaceDetailedFile : displayFaceFile);

        if (typeface == nullptr)
            typeface = loadTypeface (detailed ? displayFaceFile : displayFaceDetailedFile);

        displayHolder = typeface != nullptr ? std::make_unique<juce::Font> (typeface)
                                            : std::make_unique<juce::Font> (getRegular());
    }

    return *displayHolder;
}
