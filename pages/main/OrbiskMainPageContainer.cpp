#include "pages/main/OrbiskMainPageContainer.h"

#include "processor/OrbiskParameterIds.h"
#include "processor/OrbiskProcessor.h"
#include "processor/VelnorParameterBool.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/ManagedOpenGLRenderer.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

#include <algorithm>

namespace Ids = OrbiskParameterIds;

const char* const OrbiskMainPageContainer::padlockSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 584 760">
<path fill="#000000" d="M292 24c-118 0-204 90-204 210v104h-40c-22 0-40 18-40 40v318c0 22 18 40 40 40h488c22 0 40-18 40-40V378c0-22-18-40-40-40h-40V234C496 114 410 24 292 24zm0 86c66 0 114 52 114 124v104H178V234c0-72 48-124 114-124zm0 338c38 0 68 30 68 66 0 26-14 46-36 58l20 106h-104l20-106c-22-12-36-32-36-58 0-36 30-66 68-66z"/>
</svg>)";

namespace
{

struct LockSwitch
{
    const char* name;
    const char* text;
    const char* parameterId;
    const char* tooltip;
};

constexpr LockSwitch lockSwitches[] {
    { "Mix Lock", "MIX", Ids::mixLock, "Locks all mix settings so they don't change during preset load" },
    { "Echo Lock", "ECHO", Ids::echoLock, "Locks all rhythmic settings so they don't change during preset load" },
    { "Tone Lock", "TONE", Ids::toneLock, "Locks all tone settings so they don't change during preset load" },
    { "Mute Dry", "BUSS", Ids::buss, "Turn this on if delay is on a buss and it will mute the dry fader during preset load" },
};
} // namespace

//==============================================================================
OrbiskMainPageContainer::SVGImage::SVGImage (const juce::String& svgText)
{
    if (auto xml = juce::parseXML (svgText))
        drawable = juce::Drawable::createFromSVG (*xml);
    setBufferedToImage (true);
}

void OrbiskMainPageContainer::SVGImage::paint (juce::Graphics& g)
{
    if (drawable == nullptr)
        return;

    const auto colour = findColour (juce::ToggleButton::textColourId);
    g.setColour (colour);
    // Working from the previous colour lets the glyph follow every later scheme switch.
    if (drawable->replaceColour (currentColour, colour))
        currentColour = colour;

    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    if (! area.isEmpty())
        drawable->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
OrbiskMainPageContainer::NavComponent::NavComponent (OrbiskProcessor& p, ManagedTimerSource* timerSource)
    : padlock (padlockSvg), processor (p)
{
    for (size_t i = 0; i < lockButtons.size(); ++i)
    {
        const auto& info = lockSwitches[i];
        auto* parameter = dynamic_cast<VelnorParameterBool*> (p.parameterState.getParameter (info.parameterId));
        jassert (parameter != nullptr);
        lockButtons[i] = std::make_unique<FilledToggleButton> (parameter, timerSource, p.uiscale);
    }
    for (size_t i = 0; i < lockButtons.size(); ++i)
    {
        auto& button = *lockButtons[i];
        addAndMakeVisible (button);
        button.backgroundAlpha = 0.0f;
        button.setName (lockSwitches[i].name);
        button.setButtonText (lockSwitches[i].text);
        button.setTooltip (lockSwitches[i].tooltip);
    }
    addAndMakeVisible (padlock);
}

void OrbiskMainPageContainer::NavComponent::resized()
{
    const float s = UiScale::factor (processor.uiscale);
    const int h = getHeight();
    const int m = static_cast<int> ((static_cast<float> (h) - 20.0f * s) * 0.5f);
    const int y = std::clamp (m, 0, h);
    const int rowHeight = std::max (0, (h - y) - std::clamp (m, 0, h - y));

    auto row = juce::Rectangle<int> (0, y, getWidth(), rowHeight);
    const auto cut = [&row] (int amount) { return row.removeFromRight (std::max (0, amount)); };
    const int margin = static_cast<int> (8.0f * s);
    cut (margin);
    cut (margin);

    const int buttonWidth = static_cast<int> (36.0f * s);
    lockButtons[2]->setBounds (cut (buttonWidth));   // TONE
    lockButtons[1]->setBounds (cut (buttonWidth));   // ECHO
    lockButtons[0]->setBounds (cut (buttonWidth));   // MIX
    padlock.setBounds (cut (static_cast<int> (20.0f * s)));
    lockButtons[3]->setBounds (cut (buttonWidth));   // BUSS
}

//==============================================================================
VelnorContext OrbiskMainPageContainer::makeContext (OrbiskProcessor& p, ManagedTimerSource* timerSource, juce::CriticalSection& lockToShare)
{
    VelnorContext c;
    c.processor = &p;
    c.timerSource = timerSource;
    c.lock = &lockToShare;
    c.showMeters = p.showmeters;
    c.meterBrightness = p.meterbrightness;
    c.uiScale = p.uiscale;
    c.spare = nullptr;
    c.midiMappings = p.midiMappings;
    return c;
}

OrbiskMainPageContainer::OrbiskMainPageContainer (OrbiskProcessor& p, ManagedTimerSource* timerSource, bool useOpenGL)
    : processor (p),
      usingOpenGL (useOpenGL),
      context (makeContext (p, timerSource, lock)),
      navComponent (p, timerSource),
      mainPage (p, context, false)
{
    addAndMakeVisible (mainPage);
}

OrbiskMainPageContainer::~OrbiskMainPageContainer() = default;

void OrbiskMainPageContainer::pageShown (ScalableMultiPageOpenGLEditor* shownBy)
{
    VelnorPage::pageShown (shownBy);

    auto& requests = processor.transientProperties;
    if (! requests.getBoolValue ("shouldRunTutorial"))
        return;

    requests.setValue ("shouldRunTutorial", false);
    // Asked for by the user: runs even when the tour was seen before.
    mainPage.tutorial.startWhenVisible (false);
}

void OrbiskMainPageContainer::paint (juce::Graphics& g)
{
    if (! usingOpenGL)
        g.fillAll (findColour (VelnorColourIds::backgroundColourId));
}

void OrbiskMainPageContainer::lookAndFeelChanged()
{
    if (auto* renderer = processor.currentRenderer)
    {
        // The colour's own float components (each 8-bit value / 255), so opaque stays 1.0.
        const auto c = findColour (VelnorColourIds::backgroundColourId);
        renderer->setClearColour (c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha());
    }
}

void OrbiskMainPageContainer::resized()
{
    const int a = static_cast<int> (5.0f * UiScale::factor (processor.uiscale));
    const int w = getWidth();
    const int h = getHeight();
    const int x = std::min (a, w);
    const int y = std::min (a, h);
    mainPage.setBounds (x, y, std::max (0, w - x - std::min (w - x, a)), std::max (0, h - y));
}
