#include "pages/main/OrbiskGridTables.h"

#include <juce_gui_basics/juce_gui_basics.h>

const NoteValue* findNoteValue (float beats) noexcept
{
    for (const auto& record : beatsKnobNoteValues)
        if (record.beats != 0.0f && record.beats == beats)
            return &record;

    return nullptr;
}

namespace NoteSymbolStrip
{
namespace
{
constexpr float headX = 28.0f;
constexpr float headY = 38.0f;

void addHead (juce::Path& path, bool hollow)
{
    juce::Path head;
    head.addEllipse (-7.0f, -5.0f, 14.0f, 10.0f);

    if (hollow)
    {
        juce::Path hole;
        hole.addEllipse (-5.0f, -2.4f, 10.0f, 4.8f);
        hole.setUsingNonZeroWinding (false);
        head.setUsingNonZeroWinding (false);
        head.addPath (hole);
    }

    path.addPath (head, juce::AffineTransform::rotation (-0.35f).translated (headX, headY));
}

void addStemAndFlags (juce::Path& path, int flags)
{
    const float x = headX + 5.6f;
    path.addRectangle (x, 6.0f, 1.8f, headY - 6.0f - 1.0f);

    for (int i = 0; i < flags; ++i)
    {
        const float y = 6.0f + 7.0f * static_cast<float> (i);
        juce::Path flag;
        flag.startNewSubPath (x + 1.8f, y);
        flag.cubicTo (x + 4.0f, y + 5.0f, x + 12.0f, y + 7.0f, x + 9.0f, y + 16.0f);
        flag.cubicTo (x + 10.0f, y + 9.0f, x + 5.0f, y + 7.0f, x + 1.8f, y + 6.0f);
        flag.closeSubPath();
        path.addPath (flag);
    }
}

void addDot (juce::Path& path, float cx, float cy)
{
    path.addEllipse (cx - 3.0f, cy - 3.0f, 6.0f, 6.0f);
}

// A "3" from two open bowls, stroked.
void addThree (juce::Path& path, float cx, float top, float height)
{
    const float w = height * 0.62f;
    const float h = height / 2.0f;
    juce::Path three;
    three.startNewSubPath (cx - w / 2.0f, top + h * 0.3f);
    three.cubicTo (cx - w / 4.0f, top - h * 0.1f, cx + w / 2.0f, top, cx + w / 2.0f, top + h * 0.45f);
    three.cubicTo (cx + w / 2.0f, top + h * 0.85f, cx, top + h, cx - w * 0.1f, top + h);
    three.cubicTo (cx + w / 2.0f, top + h, cx + w / 2.0f, top + h * 1.25f, cx + w / 2.0f, top + h * 1.45f);
    three.cubicTo (cx + w / 2.0f, top + h * 2.1f, cx - w / 4.0f, top + h * 2.1f, cx - w / 2.0f, top + h * 1.7f);

    juce::Path stroked;
    juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (stroked, three);
    path.addPath (stroked);
}

void drawNote (juce::Graphics& g, int row, int note, bool dotted, bool triplet)
{
    juce::Path path;
    path.setUsingNonZeroWinding (false);
    addHead (path, note >= 3);

    if (note < 4)
        addStemAndFlags (path, note == 0 ? 2 : (note == 1 ? 1 : 0));

    if (dotted)
        addDot (path, headX + 15.0f, headY - 2.0f);

    if (triplet)
        addThree (path, 12.0f, 4.0f, 16.0f);

    g.fillPath (path, juce::AffineTransform::translation (0.0f, static_cast<float> (row * rowHeight)));
}
} // namespace

juce::Image render()
{
    juce::Image strip (juce::Image::ARGB, rowWidth, rowHeight * numRows, true);
    juce::Graphics g (strip);
    g.setColour (juce::Colours::white);

    for (int note = 0; note < 5; ++note)
    {
        drawNote (g, note, note, false, false);
        drawNote (g, 5 + note, note, true, false);
        drawNote (g, 10 + note, note, false, true);
    }

    juce::Path three;
    addThree (three, rowWidth / 2.0f, 6.0f, 26.0f);
    g.fillPath (three, juce::AffineTransform::translation (0.0f, static_cast<float> (15 * rowHeight)));

    juce::Path dot;
    addDot (dot, rowWidth / 2.0f, 16.0f * rowHeight + rowHeight / 2.0f);
    g.fillPath (dot);
    return strip;
}

namespace
{
// Holds the strip from its first use until the framework shuts down, so no image outlives
// the graphics back end.
struct StripHolder : juce::DeletedAtShutdown
{
    ~StripHolder() override { clearSingletonInstance(); }

    juce::Image image = render();

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (StripHolder)
};

JUCE_IMPLEMENT_SINGLETON (StripHolder)
} // namespace
} // namespace NoteSymbolStrip

juce::Image noteSymbolStrip()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return NoteSymbolStrip::StripHolder::getInstance()->image;
}
