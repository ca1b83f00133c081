#include "pages/presets/PresetBrowserIcons.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

void addPolygon (juce::Path& path, std::initializer_list<juce::Point<float>> points)
{
    bool first = true;
    for (auto p : points)
    {
        if (first)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
        first = false;
    }
    path.closeSubPath();
}

// Arc points (cx + r sin a, cy - r cos a) for a from start in steps of 0.05 while below end.
void addArcSteps (juce::Path& path, float cx, float cy, float r, float start, float end)
{
    for (float a = start; a < end; a += 0.05f)
        path.lineTo (cx + r * std::sin (a), cy - r * std::cos (a));
}

std::unique_ptr<juce::Drawable> makeFilled (const juce::Path& path)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (path);
    drawable->setFill (juce::Colours::black);
    return drawable;
}

std::unique_ptr<juce::Drawable> makeStroked (const juce::Path& path, float thickness)
{
    juce::Path outline;
    juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (outline, path);
    return makeFilled (outline);
}

// A ring arrow on a circle of radius 8 about the origin, open at one side, its head at the
// upper left (turning anticlockwise) or the upper right (turning clockwise).
std::unique_ptr<juce::Drawable> makeRingArrow (bool clockwise)
{
    const float r = 8.0f;
    const float dir = clockwise ? 1.0f : -1.0f;
    const float end = dir * 0.3f * pi;              // angles clockwise from twelve o'clock
    const float start = end - dir * 1.6f * pi;

    juce::Path ring;
    ring.addCentredArc (0.0f, 0.0f, r, r, 0.0f, start, end, true);

    const juce::Point<float> tip (r * std::sin (end), -r * std::cos (end));
    const juce::Point<float> tangent (dir * std::cos (end), dir * std::sin (end));
    const juce::Point<float> normal (-tangent.y, tangent.x);

    juce::Path outline;
    juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt).createStrokedPath (outline, ring);
    addPolygon (outline, { tip + tangent * 4.0f, tip + normal * 3.5f, tip - normal * 3.5f });
    return makeFilled (outline);
}

const char* const allBanksSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1536 1536">
<path d="M 1188 768 A 420 420 0 0 1 420 1004" fill="none" stroke="#000000" stroke-width="80" stroke-linecap="round"/>
<path d="M 348 768 A 420 420 0 0 1 1116 532" fill="none" stroke="#000000" stroke-width="80" stroke-linecap="round"/>
<path d="M 300 900 L 420 1004 L 540 930" fill="none" stroke="#000000" stroke-width="80" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M 1236 636 L 1116 532 L 996 606" fill="none" stroke="#000000" stroke-width="80" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)";

const char* const factorySvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1536 1536">
<circle cx="768" cy="768" r="560" fill="none" stroke="#000000" stroke-width="64"/>
<circle cx="768" cy="768" r="470" fill="none" stroke="#000000" stroke-width="24"/>
<path d="M 448 1000 L 448 700 L 568 780 L 568 700 L 688 780 L 688 700 L 808 780 L 808 520 L 908 520 L 908 780 L 1088 780 L 1088 1000 Z" fill="none" stroke="#000000" stroke-width="48" stroke-linejoin="round"/>
<path d="M 528 880 L 608 880 M 688 880 L 768 880 M 848 880 L 928 880 M 968 880 L 1028 880" fill="none" stroke="#000000" stroke-width="48" stroke-linecap="round"/>
<path d="M 858 460 C 858 400 930 400 930 340 M 930 300 C 930 260 980 250 990 220" fill="none" stroke="#000000" stroke-width="32" stroke-linecap="round"/>
<path d="M 768 208 L 768 268 M 768 1268 L 768 1328 M 208 768 L 268 768 M 1268 768 L 1328 768" fill="none" stroke="#000000" stroke-width="48" stroke-linecap="round"/>
</svg>)";

const char* const userSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1536 1536">
<circle cx="768" cy="560" r="240" fill="none" stroke="#000000" stroke-width="80"/>
<path d="M 328 1248 L 328 900 L 560 900 A 300 300 0 0 0 976 900 L 1208 900 L 1208 1248 Z" fill="none" stroke="#000000" stroke-width="80" stroke-linejoin="round"/>
</svg>)";

const char* const bankSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1536 1536">
<path d="M 228 560 L 768 220 L 1308 560 Z" fill="none" stroke="#000000" stroke-width="64" stroke-linejoin="round"/>
<circle cx="768" cy="440" r="70" fill="none" stroke="#000000" stroke-width="48"/>
<path d="M 388 660 L 388 1120 M 628 660 L 628 1120 M 908 660 L 908 1120 M 1148 660 L 1148 1120" fill="none" stroke="#000000" stroke-width="80" stroke-linecap="round"/>
<path d="M 268 1220 L 1268 1220 M 208 1320 L 1328 1320" fill="none" stroke="#000000" stroke-width="64" stroke-linecap="round"/>
</svg>)";
} // namespace

juce::Path makeHeartPath()
{
    juce::Path path;
    addPolygon (path, { { 0.0f, 2.0f }, { -2.0f, 0.0f }, { -1.0f, -1.0f }, { 0.0f, 0.0f }, { 1.0f, -1.0f }, { 2.0f, 0.0f } });
    return path;
}

juce::Path makeAsteriskPath()
{
    // Three bars 2 long and 0.3 wide at 0, 60 and 120 degrees: per arm an inner corner at
    // distance 0.3 and the arm's two outer corners.
    const juce::Point<float> corners[] = { { 0.2598076f, -0.15f }, { 1.0f, -0.15f }, { 1.0f, 0.15f } };
    juce::Path path;
    for (int arm = 0; arm < 6; ++arm)
    {
        const auto rotation = juce::AffineTransform::rotation (static_cast<float> (arm) * pi / 3.0f);
        for (int i = 0; i < 3; ++i)
        {
            const auto p = corners[i].transformedBy (rotation);
            if (arm == 0 && i == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
    }
    path.closeSubPath();
    return path;
}

juce::Path makeSlidersPath()
{
    juce::Path path;
    const auto row = [&path] (float y, float boxLeft, float boxTop)
    {
        path.startNewSubPath (0.0f, y);
        path.lineTo (boxLeft, y);
        addPolygon (path, { { boxLeft, boxTop + 3.0f }, { boxLeft, boxTop }, { boxLeft + 2.0f, boxTop }, { boxLeft + 2.0f, boxTop + 3.0f } });
        path.startNewSubPath (boxLeft + 2.0f, y);
        path.lineTo (11.0f, y);
    };
    row (1.5f, 7.0f, 0.0f);
    row (5.5f, 2.0f, 4.0f);
    row (9.5f, 6.0f, 8.0f);
    return path;
}

juce::Path makeFunnelPath()
{
    juce::Path path;
    addPolygon (path, { { -4.0f, -5.0f }, { 4.0f, -5.0f }, { 4.0f, -3.0f }, { 1.0f, 0.0f }, { 1.0f, 3.0f },
                        { -1.0f, 3.0f }, { -1.0f, 0.0f }, { -4.0f, -3.0f } });
    return path;
}

juce::Path makeGridPath()
{
    juce::Path path;
    path.addRectangle (-6.0f, -6.0f, 5.0f, 5.0f);
    path.addRectangle (1.0f, -6.0f, 5.0f, 5.0f);
    path.addRectangle (-6.0f, 1.0f, 5.0f, 5.0f);
    path.addRectangle (1.0f, 1.0f, 5.0f, 5.0f);
    return path;
}

juce::Path makeStackPath()
{
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, 15.0f, 3.0f);
    path.addRectangle (0.0f, 6.0f, 15.0f, 3.0f);
    path.addRectangle (0.0f, 12.0f, 15.0f, 3.0f);
    return path;
}

juce::Path makeAuthorPath()
{
    juce::Path path;
    path.addEllipse (-0.6f, -1.0f, 1.2f, 1.2f);
    path.startNewSubPath (0.70710677f, 0.3071068f);
    addArcSteps (path, 0.0f, -0.4f, 1.0f, 3.0f * pi / 4.0f, 5.0f * pi / 4.0f);
    path.lineTo (-0.7071069f, 0.30710667f);
    path.lineTo (-1.0f, 0.3071068f);
    path.lineTo (-1.0f, 1.0f);
    path.lineTo (1.0f, 1.0f);
    path.lineTo (1.0f, 0.3071068f);
    path.closeSubPath();
    return path;
}

juce::Path makeTagsPath()
{
    juce::Path path;
    path.startNewSubPath (0.6f, -1.0f);
    addArcSteps (path, 0.6f, -0.6f, 0.4f, 0.0f, pi / 2.0f);
    path.lineTo (1.0f, -0.6f);
    path.lineTo (1.0f, 0.0f);
    addArcSteps (path, 0.0f, 0.43431455f, 0.4f, 3.0f * pi / 4.0f, 5.0f * pi / 4.0f);
    path.lineTo (-0.28284281f, 0.71715724f);
    addArcSteps (path, -0.43431455f, 0.0f, 0.4f, 5.0f * pi / 4.0f, 7.0f * pi / 4.0f);
    path.lineTo (-0.7171571f, -0.28284276f);
    path.lineTo (0.0f, -1.0f);
    path.closeSubPath();
    path.addEllipse (0.2f, -0.6f, 0.4f, 0.4f);
    return path;
}

juce::Path makeMagnifierPath()
{
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, 2.0f, 2.0f);
    path.startNewSubPath (2.0f, 2.0f);
    path.lineTo (3.0f, 3.0f);
    path.startNewSubPath (1.0f, 0.5f);
    path.lineTo (0.5f, 0.5f);
    path.lineTo (0.5f, 1.0f);
    return path;
}

juce::Path makePreviousPath()
{
    juce::Path path;
    addPolygon (path, { { 0.0f, 0.0f }, { 6.0f, 4.0f }, { 6.0f, -4.0f } });
    return path;
}

juce::Path makeNextPath()
{
    juce::Path path;
    addPolygon (path, { { 0.0f, 0.0f }, { -6.0f, 4.0f }, { -6.0f, -4.0f } });
    return path;
}

std::unique_ptr<juce::Drawable> makeUndoIcon() { return makeRingArrow (false); }
std::unique_ptr<juce::Drawable> makeRedoIcon() { return makeRingArrow (true); }

std::unique_ptr<juce::Drawable> makeLibraryIcon()
{
    return makeFilled (makeStackPath());
}

std::unique_ptr<juce::Drawable> makeSaveIcon()
{
    // A floppy disk: body with a cut corner, the shutter at the top and the label below.
    juce::Path body;
    addPolygon (body, { { 0.0f, 0.0f }, { 13.0f, 0.0f }, { 16.0f, 3.0f }, { 16.0f, 16.0f }, { 0.0f, 16.0f } });
    body.addRectangle (4.0f, 0.0f, 7.0f, 5.0f);
    body.addRectangle (3.0f, 9.0f, 10.0f, 7.0f);
    return makeStroked (body, 1.5f);
}

std::unique_ptr<juce::Drawable> makeSettingsIcon()
{
    // A cog of eight teeth with a circular hole.
    juce::Path cog;
    const int teeth = 8;
    const float outer = 8.0f, inner = 6.2f;
    for (int i = 0; i < teeth * 4; ++i)
    {
        const float a = (static_cast<float> (i) - 0.5f) * 2.0f * pi / static_cast<float> (teeth * 4);
        const float r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const juce::Point<float> p (r * std::sin (a), -r * std::cos (a));
        if (i == 0)
            cog.startNewSubPath (p);
        else
            cog.lineTo (p);
    }
    cog.closeSubPath();
    cog.addEllipse (-2.6f, -2.6f, 5.2f, 5.2f);
    cog.setUsingNonZeroWinding (false);
    return makeFilled (cog);
}

std::unique_ptr<juce::Drawable> makeBankIcon (BankIcon which)
{
    const char* svg = bankSvg;
    switch (which)
    {
        case BankIcon::all:     svg = allBanksSvg; break;
        case BankIcon::factory: svg = factorySvg; break;
        case BankIcon::user:    svg = userSvg; break;
        case BankIcon::bank:    svg = bankSvg; break;
    }

    if (auto xml = juce::XmlDocument::parse (svg))
        if (auto drawable = juce::Drawable::createFromSVG (*xml))
            return drawable;

    return std::make_unique<juce::DrawableComposite>();
}
