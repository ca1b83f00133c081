#include "ui/TickMeter.h"

#include "dsp/DisplayChannelDB.h"
#include "processor/VelnorParameterFloat.h"
#include "ui/UiScale.h"
#include "ui/VelnorColourIds.h"

#include <cmath>

namespace
{
// Rounds an odd offset up to the next even one, so bars move in two-pixel steps.
int roundUpToEven (int k)
{
    return (k % 2 != 0) ? k + 1 : k;
}

constexpr std::array<double, 8> tickFractions { 0.0, 0.075, 0.175, 0.3, 0.475, 0.65, 0.825, 0.925 };
const char* const tickLabels[] { "0dB", "-1", "-3", "-6", "-12", "-24", "-40", "-60" };
} // namespace

TickMeter::TickMeter (int meterLayout, ManagedTimerSource* timerSource, VelnorParameterFloat* scale)
    : ManagedTimer (timerSource), layout (meterLayout), uiScale (scale)
{
    computeTickPositions();
    setOpaque (true);
}

TickMeter::~TickMeter()
{
    for (auto& channel : channels)
        channel->readout->setLookAndFeel (nullptr);
}

float TickMeter::getScale() const noexcept
{
    return UiScale::factor (uiScale);
}

float TickMeter::findDisplayScale() const
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds());
    return display != nullptr ? juce::jmax (1.0f, static_cast<float> (display->scale)) : 1.0f;
}

void TickMeter::addChannel (DisplayChannelDB* ring, int column, int kind)
{
    const int index = addSource (ring);
    // Channels stay aligned with sources: a refused source adds no channel.
    if (index < 0)
        return;

    numColumns = juce::jmax (numColumns, column + 1);
    numChannels = index + 1;

    auto channel = std::make_unique<MeterChannel>();
    channel->readIndex = ring->getWriteIndex();
    channel->kind = kind;
    channel->column = column;
    channel->readout = std::make_unique<VelnorLabel> (juce::String(), juce::String(), uiScale);
    channel->readout->setLookAndFeel (&readoutLookAndFeel);
    channel->readout->setBorderSize ({ 0, 0, 0, 0 });
    channel->readout->setInterceptsMouseClicks (false, false);
    addAndMakeVisible (*channel->readout);
    updateReadout (*channel);
    channels.push_back (std::move (channel));
}

void TickMeter::computeTickPositions()
{
    const double s = getScale();
    const double top = rowHeight * 3.2 * s;
    const double h = getHeight();

    tickPositions.assign (static_cast<std::size_t> (tickCount), 0);
    tickPositions[0] = juce::roundToInt (top);
    for (std::size_t i = 1; i < tickPositions.size() && i < tickFractions.size(); ++i)
    {
        int y = static_cast<int> (tickFractions[i] * (h - top) + top);
        if ((y - tickPositions[0]) % 2 != 0)
            ++y;
        tickPositions[i] = y;
    }
}

int TickMeter::levelToPosition (float v, bool& clipped) const
{
    if (std::isnan (v))
        v = floorDb;

    const auto& t = tickPositions;
    const auto seg = [&] (int from, int to, double fraction)
    {
        return from + roundUpToEven (static_cast<int> ((to - from) * fraction));
    };

    if (v >= -1.0f)
    {
        // Far above 0 dB the bar is off the top anyway; keeps the integer conversion defined.
        const int offset = roundUpToEven (static_cast<int> ((t[1] - t[0]) * juce::jmax (-1000.0, static_cast<double> (-v))));
        if (offset < 0)
            clipped = true;
        return t[0] + offset;
    }

    const double x = v;
    if (v >= -3.0f)  return seg (t[1], t[2], -x / 2.0 - 0.5);
    if (v >= -6.0f)  return seg (t[2], t[3], -x / 3.0 - 1.0);
    if (v >= -12.0f) return seg (t[3], t[4], -x / 6.0 - 1.0);
    if (v >= -24.0f) return seg (t[4], t[5], -x / 12.0 - 1.0);
    if (v >= -40.0f) return seg (t[5], t[6], -x / 16.0 - 1.5);
    if (v >= -60.0f) return seg (t[6], t[7], -x / 20.0 - 2.0);
    // Clamped: far below the floor would overflow the integer conversion.
    return seg (t[7], getHeight(), juce::jmin (-x / 4.0 - 15.0, 2.0));
}

void TickMeter::resized()
{
    const float s = getScale();
    const int w = getWidth();
    const int columns = juce::jmax (1, numColumns);

    columnWidth = juce::jmax (0, static_cast<int> ((static_cast<float> (w) - static_cast<float> (scaleWidth) * s) / static_cast<float> (columns)));
    rmsBarWidth = juce::jmax (0, static_cast<int> (static_cast<float> (columnWidth) - static_cast<float> (2 * rmsInset + barGap) * s));

    for (auto& channel : channels)
    {
        const int x = layout == 0 ? static_cast<int> (static_cast<float> (channel->column * columnWidth) + 20.0f * s)
                                  : channel->column * columnWidth;
        const int y = channel->kind == 0 ? 0 : static_cast<int> (static_cast<float> (rowHeight + rowGap) * s);
        channel->readout->setBounds (x, y, columnWidth - 2, static_cast<int> (static_cast<float> (rowHeight) * s));
    }

    computeTickPositions();
    renderImages (juce::jlimit (1, 1000, static_cast<int> ((static_cast<float> (w) - 20.0f * s) / static_cast<float> (columns))));
}

void TickMeter::renderBar (juce::Image& image, bool lit, int c)
{
    const float s = getScale();
    const float d = displayScale;
    image = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (static_cast<float> (getWidth()) * d)),
                         juce::jmax (1, juce::roundToInt (static_cast<float> (getHeight()) * d)), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (d));

    const auto colour = [&] (juce::Colour wanted) { return lit ? wanted : surfaceColour; };
    const auto& t = tickPositions;
    const float h = static_cast<float> (getHeight());
    const float split = static_cast<float> (t[2] + 2);
    const juce::ColourGradient upper (colour (meterColour2), 0.0f, static_cast<float> (t[0]), colour (meterColour3), 0.0f, split, false);
    const juce::ColourGradient lower (colour (meterColour3), 0.0f, split, colour (meterColour4), 0.0f, h, false);

    g.fillAll (backgroundColour);
    const float x = layout == 0 ? std::trunc (3.0f * s) : 0.0f;
    const float barWidth = juce::jmax (0.0f, std::trunc (static_cast<float> (c) - 3.0f * s));

    g.setGradientFill (upper);
    g.fillRect (x, static_cast<float> (t[0]), barWidth, split - static_cast<float> (t[0]));
    g.setGradientFill (lower);
    g.fillRect (x, split, barWidth, h - split);

    for (std::size_t i = 0; i < t.size(); ++i)
    {
        g.setGradientFill (i < 2 ? upper : lower);
        g.fillRect (0.0f, static_cast<float> (t[i]), static_cast<float> (c), 1.0f);
    }

    g.setColour (colour (meterColour1));
    const float right = static_cast<float> (c) + 0.5f;
    g.drawLine (0.0f, static_cast<float> (t[0]) + 0.5f, right, static_cast<float> (t[0]) + 0.5f, 1.0f);
    g.drawLine (0.0f, static_cast<float> (t[0]) - 1.5f, right, static_cast<float> (t[0]) - 1.5f, 1.0f);
}

void TickMeter::renderImages (int c)
{
    displayScale = findDisplayScale();
    const float s = getScale();
    const float d = displayScale;
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;

    const int scaleImageWidth = juce::jmax (1, static_cast<int> (20.0f * s * d));
    scaleImage = juce::Image (juce::Image::ARGB, scaleImageWidth, juce::jmax (1, static_cast<int> (static_cast<float> (h) * d)), true);
    {
        juce::Graphics g (scaleImage);
        g.fillAll (backgroundColour);
        g.setFont (getLookAndFeel().getPopupMenuFont().withHeight (12.0f * s * d));
        g.setColour (foregroundColour.interpolatedWith (backgroundColour, scaleTextMix));
        const auto justification = layout == 0 ? juce::Justification::centredRight : juce::Justification::centredLeft;
        const int rowH = static_cast<int> (12.0f * s * d);
        g.drawFittedText ("Peak", 1, 0, scaleImageWidth - 1, rowH, justification, 1);
        g.drawFittedText ("RMS", 1, static_cast<int> (18.0f * s * d), scaleImageWidth - 1, rowH, justification, 1);
        for (std::size_t i = 0; i < tickPositions.size(); ++i)
            g.drawText (tickLabels[i], 1, static_cast<int> ((static_cast<float> (tickPositions[i]) - 6.0f * s) * d),
                        scaleImageWidth - 1, rowH, justification, true);
    }

    renderBar (litBarImage, true, c);
    renderBar (unlitBarImage, false, c);

    rmsBarImage = juce::Image (juce::Image::ARGB, litBarImage.getWidth(), litBarImage.getHeight(), true);
    {
        juce::Graphics g (rmsBarImage);
        g.addTransform (juce::AffineTransform::scale (d));
        const auto& t = tickPositions;
        const float split = static_cast<float> (t[2] + 2);
        g.setGradientFill (juce::ColourGradient (meterColour2, 0.0f, static_cast<float> (t[0]), meterColour3, 0.0f, split, false));
        g.fillRect (0.0f, static_cast<float> (t[0]), static_cast<float> (rmsBarWidth), split - static_cast<float> (t[0]));
        g.setGradientFill (juce::ColourGradient (meterColour3, 0.0f, split, meterColour4, 0.0f, static_cast<float> (h), false));
        g.fillRect (0.0f, split, static_cast<float> (rmsBarWidth), static_cast<float> (h) - split);
    }
}

void TickMeter::lookAndFeelChanged()
{
    backgroundColour = findColour (VelnorColourIds::backgroundColourId);
    foregroundColour = findColour (VelnorColourIds::foregroundColourId);
    surfaceColour = findColour (VelnorColourIds::surfaceColourId);
    meterColour1 = findColour (VelnorColourIds::meterColour1Id);
    meterColour2 = findColour (VelnorColourIds::meterColour2Id);
    meterColour3 = findColour (VelnorColourIds::meterColour3Id);
    meterColour4 = findColour (VelnorColourIds::meterColour4Id);

    if (getWidth() > 0 && getHeight() > 0)
        renderImages (juce::jmax (1, static_cast<int> ((static_cast<float> (getWidth()) - 20.0f * getScale()) / static_cast<float> (juce::jmax (1, numColumns)))));

    for (auto& channel : channels)
        updateReadout (*channel);
}

void TickMeter::paint (juce::Graphics& g)
{
    const float s = getScale();
    const float d = displayScale;
    const int h = getHeight();
    const auto& t = tickPositions;

    g.fillAll (findColour (VelnorColourIds::backgroundColourId));
    if (scaleImage.isNull() || litBarImage.isNull())
        return;

    const int scaleX = layout == 0 ? 0 : numColumns * columnWidth;
    g.drawImage (scaleImage, scaleX, 0, static_cast<int> (20.0f * s), h,
                 0, 0, juce::roundToInt (20.0f * s * d), juce::roundToInt (static_cast<float> (h) * d));

    const int bottom = h - ((h - t[7]) % 2);
    const auto rows = [d] (int y) { return juce::roundToInt (static_cast<float> (y) * d); };

    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        auto& channel = *channels[i];
        if (getSource (static_cast<int> (i)) == nullptr)
            continue;

        // The clip flag was set when the level was read; paint only draws.
        bool clippedNow = false;
        const int position = levelToPosition (channel.current, clippedNow);

        const float x0 = static_cast<float> (channel.column * columnWidth) + (layout == 0 ? 20.0f * s : 0.0f);
        const int ix0 = static_cast<int> (x0);

        if (channel.kind == 0)
        {
            const int y = juce::jlimit (0, bottom, position);
            const int srcW = juce::roundToInt (static_cast<float> (columnWidth) * d);
            g.drawImage (unlitBarImage, ix0, 0, columnWidth, y, 0, 0, srcW, rows (y));
            g.drawImage (litBarImage, ix0, y, columnWidth, h - y, 0, rows (y), srcW, rows (h) - rows (y));

            if (channel.clipped)
            {
                g.setColour (meterColour1);
                g.drawLine (x0, static_cast<float> (t[0]) - 1.5f, std::trunc (x0 + static_cast<float> (columnWidth)) + 0.5f,
                            static_cast<float> (t[0]) - 1.5f, 1.0f);
            }
        }
        else
        {
            const int y = juce::jmax (t[0] - 2, juce::jmin (position, bottom));
            const int x = static_cast<int> (x0 + (layout == 0 ? static_cast<float> (barGap) * s : 0.0f) + static_cast<float> (rmsInset) * s);
            g.drawImage (rmsBarImage, x, y, rmsBarWidth, h - y, 0, rows (y),
                         juce::roundToInt (static_cast<float> (rmsBarWidth) * d), rows (h) - rows (y));
        }
    }
}

void TickMeter::readLevels()
{
    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        auto& channel = *channels[i];
        const auto* ring = getSource (static_cast<int> (i));
        if (ring == nullptr)
            continue;

        const int writeIndex = ring->getWriteIndex();
        channel.current = channel.kind == 1 ? getMeanSince (*ring, writeIndex, &channel.readIndex)
                                            : getMaximumSince (*ring, writeIndex, &channel.readIndex);
        channel.hold = juce::jmax (channel.hold, channel.current);
        levelToPosition (channel.current, channel.clipped);
        updateReadout (channel);
    }
}

void TickMeter::updateReadout (MeterChannel& channel)
{
    const juce::String minusInfinity (juce::CharPointer_UTF8 ("-\xe2\x88\x9e"));
    float shown = 0.0f;
    juce::String text;

    if (channel.kind == 0)
    {
        shown = std::floor (channel.hold * 10.0f + 0.5f) / 10.0f;
        text = channel.hold <= -80.0f ? minusInfinity : juce::String (shown, 1);
    }
    else
    {
        shown = static_cast<float> (juce::roundToInt (channel.current));
        text = channel.current <= -65.0f ? minusInfinity : juce::String (juce::roundToInt (channel.current));
    }

    channel.readout->setColour (juce::Label::textColourId, shown >= 0.0f ? meterColour1 : foregroundColour);
    channel.readout->setText (text, juce::dontSendNotification);
}

void TickMeter::managedTimerCallback()
{
    // Moved to a display of another density: the cached images are made again first.
    if (std::abs (findDisplayScale() - displayScale) > 0.01f)
        resized();

    readLevels();
    repaint();
}

void TickMeter::mouseDown (const juce::MouseEvent& e)
{
    if (juce::roundToInt (e.position.y) >= tickPositions[0] + 3)
        return;

    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        auto& channel = *channels[i];
        channel.clipped = false;
        if (const auto* ring = getSource (static_cast<int> (i)))
            channel.readIndex = ring->getWriteIndex();
        channel.current = floorDb;
        channel.hold = floorDb;
        updateReadout (channel);
    }
    repaint();
}
