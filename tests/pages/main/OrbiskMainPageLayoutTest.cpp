#include "pages/main/OrbiskMainPageLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace juce
{
template <typename T>
void PrintTo (const Rectangle<T>& r, std::ostream* os)
{
    *os << "(" << r.getX() << ", " << r.getY() << ", " << r.getWidth() << ", " << r.getHeight() << ")";
}
} // namespace juce

namespace
{
using Layout = OrbiskMainPageLayout;
using Rect = Layout::Rect;

struct GoldenRow
{
    const char* name;
    std::function<Rect (const Layout&)> pick;
    Rect atScale1;   // page 990 x 780
    Rect atScale2;   // page 1980 x 1560
};

Rect knob (const Layout::LowerBlock& b, int i) { return b.knobs[static_cast<size_t> (i)]; }
Rect control (const Layout::LowerBlock& b, int i) { return b.controls[static_cast<size_t> (i)]; }

// Scale 1 is the reference layout at 990 x 780; scale 2 was worked out by hand from the same cuts
// (not a plain doubling: colW, k and mcw come from integer divisions).
const std::vector<GoldenRow> goldenRows {
    { "inputLabel", [] (const Layout& l) { return l.inputLabel; }, { 4, 16, 60, 14 }, { 8, 32, 120, 28 } },
    { "inputKnob", [] (const Layout& l) { return l.inputKnob; }, { 4, 34, 60, 23 }, { 8, 68, 120, 46 } },
    { "inputMeter", [] (const Layout& l) { return l.inputMeter; }, { 4, 63, 60, 717 }, { 8, 126, 120, 1434 } },
    { "inputLine", [] (const Layout& l) { return l.inputLine; }, { 64, 40, 32, 735 }, { 128, 80, 64, 1470 } },
    { "outputLabel", [] (const Layout& l) { return l.outputLabel; }, { 926, 16, 60, 14 }, { 1852, 32, 120, 28 } },
    { "outputKnob", [] (const Layout& l) { return l.outputKnob; }, { 926, 34, 60, 23 }, { 1852, 68, 120, 46 } },
    { "outputMeter", [] (const Layout& l) { return l.outputMeter; }, { 926, 63, 60, 717 }, { 1852, 126, 120, 1434 } },
    { "outputLine", [] (const Layout& l) { return l.outputLine; }, { 894, 40, 32, 735 }, { 1788, 80, 64, 1470 } },
    { "leftLogo", [] (const Layout& l) { return l.leftLogo; }, { 88, 4, 244, 59 }, { 176, 8, 488, 118 } },
    { "rightLogo", [] (const Layout& l) { return l.rightLogo; }, { 686, 16, 208, 35 }, { 1372, 32, 416, 70 } },
    { "activeToggle", [] (const Layout& l) { return l.activeToggle; }, { 336, 22, 80, 22 }, { 672, 44, 160, 46 } },
    { "clearButton", [] (const Layout& l) { return l.clearButton; }, { 420, 22, 40, 22 }, { 840, 44, 80, 46 } },
    { "bypassOverlay", [] (const Layout& l) { return l.bypassOverlay; }, { 96, 51, 798, 713 }, { 192, 102, 1596, 1426 } },
    { "gridLabel", [] (const Layout& l) { return l.gridLabel; }, { 96, 73, 199, 23 }, { 192, 146, 399, 46 } },
    { "tempoLabel", [] (const Layout& l) { return l.tempoLabel; }, { 295, 73, 199, 23 }, { 591, 146, 399, 46 } },
    { "snapLabel", [] (const Layout& l) { return l.snapLabel; }, { 494, 73, 199, 23 }, { 990, 146, 399, 46 } },
    { "behaviorLabel", [] (const Layout& l) { return l.behaviorLabel; }, { 693, 73, 199, 23 }, { 1389, 146, 399, 46 } },
    { "gridBox", [] (const Layout& l) { return l.gridBox; }, { 144, 96, 99, 23 }, { 288, 192, 199, 46 } },
    { "stepsBox", [] (const Layout& l) { return l.stepsBox; }, { 247, 96, 48, 23 }, { 495, 192, 96, 46 } },
    { "syncToggle", [] (const Layout& l) { return l.syncToggle; }, { 327, 97, 53, 21 }, { 655, 193, 106, 44 } },
    { "tempoKnob", [] (const Layout& l) { return l.tempoKnob; }, { 384, 96, 78, 23 }, { 769, 192, 157, 46 } },
    { "snapNoteButton", [] (const Layout& l) { return l.snapNoteButton; }, { 510, 97, 53, 21 }, { 1023, 193, 106, 44 } },
    { "snapDottedButton", [] (const Layout& l) { return l.snapDottedButton; }, { 567, 97, 53, 21 }, { 1137, 193, 106, 44 } },
    { "snapTripletButton", [] (const Layout& l) { return l.snapTripletButton; }, { 624, 97, 53, 21 }, { 1251, 193, 106, 44 } },
    { "snapStepButton", [] (const Layout& l) { return l.snapStepButton; }, { 567, 98, 53, 19 }, { 1137, 194, 106, 42 } },
    { "behaviorBox", [] (const Layout& l) { return l.behaviorBox; }, { 741, 96, 103, 23 }, { 1485, 192, 207, 46 } },
    { "upperDisplay", [] (const Layout& l) { return l.upperDisplay; }, { 84, 141, 822, 150 }, { 168, 282, 1644, 300 } },
    { "lowerDisplay", [] (const Layout& l) { return l.lowerDisplay; }, { 84, 290, 822, 150 }, { 168, 581, 1644, 300 } },
    { "delayTitle", [] (const Layout& l) { return l.delayTitle; }, { 386, 463, 218, 18 }, { 772, 926, 436, 36 } },
    { "firstEchoTopKnob", [] (const Layout& l) { return l.firstEchoTopKnob; }, { 384, 487, 74, 29 }, { 770, 976, 144, 52 } },
    { "firstEchoBottomKnob", [] (const Layout& l) { return l.firstEchoBottomKnob; }, { 384, 547, 74, 29 }, { 770, 1098, 144, 52 } },
    { "firstEchoLabel", [] (const Layout& l) { return l.firstEchoLabel; }, { 386, 582, 70, 23 }, { 772, 1164, 140, 46 } },
    { "leftLabel", [] (const Layout& l) { return l.leftLabel; }, { 456, 490, 78, 23 }, { 912, 979, 156, 46 } },
    { "rightLabel", [] (const Layout& l) { return l.rightLabel; }, { 456, 550, 78, 23 }, { 912, 1101, 156, 46 } },
    { "channelLinkToggle", [] (const Layout& l) { return l.channelLinkToggle; }, { 463, 521, 64, 21 }, { 926, 1041, 128, 44 } },
    { "echoLinkToggle", [] (const Layout& l) { return l.echoLinkToggle; }, { 463, 583, 64, 21 }, { 926, 1165, 128, 44 } },
    { "repeatEchoTopKnob", [] (const Layout& l) { return l.repeatEchoTopKnob; }, { 532, 487, 74, 29 }, { 1066, 976, 144, 52 } },
    { "repeatEchoBottomKnob", [] (const Layout& l) { return l.repeatEchoBottomKnob; }, { 532, 547, 74, 29 }, { 1066, 1098, 144, 52 } },
    { "repeatEchoLabel", [] (const Layout& l) { return l.repeatEchoLabel; }, { 534, 582, 70, 23 }, { 1068, 1164, 140, 46 } },
    { "mixerTitle", [] (const Layout& l) { return l.mixerTitle; }, { 97, 463, 216, 18 }, { 193, 926, 434, 36 } },
    { "drySlider", [] (const Layout& l) { return l.drySlider; }, { 97, 489, 51, 87 }, { 193, 978, 103, 172 } },
    { "wetSlider", [] (const Layout& l) { return l.wetSlider; }, { 152, 489, 51, 87 }, { 304, 978, 103, 172 } },
    { "dryFxKnob", [] (const Layout& l) { return l.dryFxKnob; }, { 97, 582, 51, 23 }, { 193, 1164, 103, 46 } },
    { "widthKnob", [] (const Layout& l) { return l.widthKnob; }, { 152, 582, 51, 23 }, { 304, 1164, 103, 46 } },
    { "feedbackLeftSlider", [] (const Layout& l) { return l.feedbackLeftSlider; }, { 207, 489, 51, 87 }, { 413, 978, 103, 172 } },
    { "feedbackRightSlider", [] (const Layout& l) { return l.feedbackRightSlider; }, { 262, 489, 51, 87 }, { 524, 978, 103, 172 } },
    { "feedbackLinkToggle", [] (const Layout& l) { return l.feedbackLinkToggle; }, { 228, 583, 64, 21 }, { 456, 1165, 128, 44 } },
    { "filterTitle", [] (const Layout& l) { return l.filterTitle; }, { 677, 463, 216, 18 }, { 1353, 926, 434, 36 } },
    { "filterButton", [] (const Layout& l) { return l.filterButton; }, { 677, 463, 18, 18 }, { 1353, 926, 36, 36 } },
    { "filterOverlay", [] (const Layout& l) { return l.filterOverlay; }, { 672, 481, 226, 124 }, { 1348, 962, 444, 248 } },
    { "filterEditor", [] (const Layout& l) { return l.filterEditor; }, { 671, 485, 228, 93 }, { 1341, 970, 458, 186 } },
    { "highpassModeBox", [] (const Layout& l) { return l.highpassModeBox; }, { 677, 583, 70, 21 }, { 1353, 1165, 140, 44 } },
    { "lowpassModeBox", [] (const Layout& l) { return l.lowpassModeBox; }, { 823, 583, 70, 21 }, { 1647, 1165, 140, 44 } },
    { "dynamicsTitle", [] (const Layout& l) { return l.dynamics.title; }, { 97, 627, 216, 18 }, { 193, 1254, 434, 36 } },
    { "dynamicsButton", [] (const Layout& l) { return l.dynamics.button; }, { 97, 627, 18, 18 }, { 193, 1254, 36, 36 } },
    { "dynamicsOverlay", [] (const Layout& l) { return l.dynamics.overlay; }, { 96, 645, 218, 109 }, { 192, 1290, 436, 218 } },
    { "transientKnob", [] (const Layout& l) { return knob (l.dynamics, 0); }, { 96, 653, 70, 70 }, { 192, 1306, 140, 140 } },
    { "compressKnob", [] (const Layout& l) { return knob (l.dynamics, 1); }, { 170, 653, 70, 70 }, { 340, 1306, 140, 140 } },
    { "duckingKnob", [] (const Layout& l) { return knob (l.dynamics, 2); }, { 244, 653, 70, 70 }, { 488, 1306, 140, 140 } },
    { "transientLengthKnob", [] (const Layout& l) { return control (l.dynamics, 0); }, { 96, 731, 70, 23 }, { 192, 1462, 140, 46 } },
    { "gateKnob", [] (const Layout& l) { return control (l.dynamics, 1); }, { 170, 731, 70, 23 }, { 340, 1462, 140, 46 } },
    { "duckSpeedKnob", [] (const Layout& l) { return control (l.dynamics, 2); }, { 244, 731, 70, 23 }, { 488, 1462, 140, 46 } },
    { "characterTitle", [] (const Layout& l) { return l.character.title; }, { 424, 627, 142, 18 }, { 847, 1254, 286, 36 } },
    { "characterOverlay", [] (const Layout& l) { return l.character.overlay; }, { 423, 645, 144, 109 }, { 846, 1290, 288, 218 } },
    { "driveKnob", [] (const Layout& l) { return knob (l.character, 0); }, { 423, 653, 70, 70 }, { 846, 1306, 140, 140 } },
    { "noiseKnob", [] (const Layout& l) { return knob (l.character, 2); }, { 497, 653, 70, 70 }, { 994, 1306, 140, 140 } },
    { "clipperTypeBox", [] (const Layout& l) { return control (l.character, 0); }, { 423, 731, 70, 23 }, { 846, 1462, 140, 46 } },
    { "noiseTypeBox", [] (const Layout& l) { return control (l.character, 2); }, { 497, 731, 70, 23 }, { 994, 1462, 140, 46 } },
    { "soundstageTitle", [] (const Layout& l) { return l.soundstage.title; }, { 677, 627, 216, 18 }, { 1353, 1254, 434, 36 } },
    { "soundstageOverlay", [] (const Layout& l) { return l.soundstage.overlay; }, { 676, 645, 218, 109 }, { 1352, 1290, 436, 218 } },
    { "spreadKnob", [] (const Layout& l) { return knob (l.soundstage, 0); }, { 676, 653, 70, 70 }, { 1352, 1306, 140, 140 } },
    { "chorusKnob", [] (const Layout& l) { return knob (l.soundstage, 1); }, { 750, 653, 70, 70 }, { 1500, 1306, 140, 140 } },
    { "reverbKnob", [] (const Layout& l) { return knob (l.soundstage, 2); }, { 824, 653, 70, 70 }, { 1648, 1306, 140, 140 } },
    { "crossfeedKnob", [] (const Layout& l) { return control (l.soundstage, 0); }, { 676, 731, 70, 23 }, { 1352, 1462, 140, 46 } },
    { "modSpeedKnob", [] (const Layout& l) { return control (l.soundstage, 1); }, { 750, 731, 70, 23 }, { 1500, 1462, 140, 46 } },
    { "decayKnob", [] (const Layout& l) { return control (l.soundstage, 2); }, { 824, 731, 70, 23 }, { 1648, 1462, 140, 46 } },
};

bool nonNegative (const Rect& r) { return r.getWidth() >= 0 && r.getHeight() >= 0; }

std::vector<Rect> allRects (const Layout& l)
{
    std::vector<Rect> rects;
    for (const auto& row : goldenRows)
        rects.push_back (row.pick (l));
    return rects;
}
} // namespace

TEST (OrbiskMainPageLayout, ReferenceLayoutAtScaleOne)
{
    const auto layout = Layout::compute (990, 780, 1.0f);
    for (const auto& row : goldenRows)
        EXPECT_EQ (row.pick (layout), row.atScale1) << row.name;
}

TEST (OrbiskMainPageLayout, ReferenceLayoutDoubledAtScaleTwo)
{
    const auto layout = Layout::compute (1980, 1560, 2.0f);
    for (const auto& row : goldenRows)
        EXPECT_EQ (row.pick (layout), row.atScale2) << row.name;
}

TEST (OrbiskMainPageLayout, LengthsAreTruncatedAtOneAndAHalf)
{
    EXPECT_EQ (Layout::scaled (23, 1.5f), 34);
    EXPECT_EQ (Layout::scaled (70, 1.5f), 105);
    EXPECT_EQ (Layout::scaled (208, 1.5f), 312);

    const auto layout = Layout::compute (1485, 1170, 1.5f);
    // The wide logo's slice is (int)(312 + 18) = 330, spilling 18 on each side.
    EXPECT_EQ (layout.leftLogo.getWidth(), 330 + 2 * 18);
    EXPECT_EQ (layout.inputLine.getY(), 60);
    EXPECT_EQ (layout.inputKnob.getHeight(), 34);
    EXPECT_EQ (knob (layout.dynamics, 0).getWidth(), 105);
}

TEST (OrbiskMainPageLayout, CentralRemainderStaysRightOfBehavior)
{
    // 993 wide: the central column is 801, so colW = 200 and one pixel stays empty.
    const auto layout = Layout::compute (993, 780, 1.0f);
    EXPECT_EQ (layout.gridLabel.getWidth(), 200);
    EXPECT_EQ (layout.behaviorLabel.getRight(), layout.bypassOverlay.getRight() - 1);
}

TEST (OrbiskMainPageLayout, ShortPageClipsMiddleRowButNotTheBlocks)
{
    // 600 high: 301 - 180 leaves too little for the middle row's 142.
    const auto layout = Layout::compute (990, 600, 1.0f);
    const auto full = Layout::compute (990, 780, 1.0f);
    EXPECT_EQ (layout.delayTitle.getWidth(), 218);
    // The delay block keeps its height and stays centred on the shorter row.
    EXPECT_EQ (layout.firstEchoLabel.getBottom() - layout.delayTitle.getY(), 142);
    EXPECT_LT (layout.delayTitle.getY(), 463);
    // The lower row keeps its full height and runs past the page bottom.
    EXPECT_EQ (layout.dynamics.overlay.getHeight(), full.dynamics.overlay.getHeight());
    EXPECT_GT (control (layout.dynamics, 0).getBottom(), 600);
}

TEST (OrbiskMainPageLayout, TinyPagesNeverGiveNegativeSizes)
{
    for (auto size : { juce::Point<int> { 0, 0 }, { 50, 50 }, { 150, 780 }, { 990, 40 }, { 300, 300 } })
        for (auto scale : { 0.5f, 1.0f, 4.0f })
        {
            const auto layout = Layout::compute (size.x, size.y, scale);
            for (const auto& r : allRects (layout))
                EXPECT_TRUE (nonNegative (r)) << size.x << " x " << size.y << " at " << scale;
            EXPECT_TRUE (nonNegative (layout.inputLine));
        }
}

TEST (OrbiskMainPageLayout, LowerDisplayOverlapsTheUpperByOneRow)
{
    for (auto scale : { 0.5f, 1.0f, 1.5f, 2.0f, 3.0f })
    {
        const auto layout = Layout::compute (static_cast<int> (1000 * scale), static_cast<int> (800 * scale), scale);
        EXPECT_EQ (layout.lowerDisplay.getY(), layout.upperDisplay.getBottom() - 1) << scale;
    }
}
