#include "PresetBrowserTestSupport.h"

#include "pages/presets/AdjustableTableHeader.h"
#include "pages/presets/PresetBrowserIcons.h"

namespace
{
std::vector<AdjustableTableHeader::Column> columns (std::initializer_list<int> widths, bool firstFixed = true)
{
    std::vector<AdjustableTableHeader::Column> result;
    for (auto w : widths)
        result.push_back ({ w, firstFixed && result.empty() });
    return result;
}

std::vector<int> widthsOf (const std::vector<AdjustableTableHeader::Column>& cols)
{
    std::vector<int> result;
    for (const auto& c : cols)
        result.push_back (c.width);
    return result;
}

struct RecordingHeaderListener : AdjustableTableHeader::Listener
{
    void columnWidthsChanged (AdjustableTableHeader&) override { events.add ("widths"); }
    void columnClicked (AdjustableTableHeader&, int column) override { events.add ("column " + juce::String (column)); }
    void columnIconClicked (AdjustableTableHeader&, int column) override { events.add ("icon " + juce::String (column)); }
    juce::StringArray events;
};
} // namespace

TEST (AdjustableTableHeaderLayout, LastResizableColumnTakesTheRest)
{
    auto cols = columns ({ 30, 130, 130, 130, 130 });
    AdjustableTableHeader::fitColumns (cols, 550, 1.0f);
    EXPECT_EQ (widthsOf (cols), std::vector<int> ({ 30, 130, 130, 130, 130 }));
    AdjustableTableHeader::fitColumns (cols, 600, 1.0f);
    EXPECT_EQ (widthsOf (cols), std::vector<int> ({ 30, 130, 130, 130, 180 }));
    AdjustableTableHeader::fitColumns (cols, 1200, 2.0f);
    EXPECT_EQ (widthsOf (cols), std::vector<int> ({ 30, 130, 130, 130, 180 }));

    // A fixed last column is left alone: the last resizable one before it fits instead.
    auto fixedLast = columns ({ 30, 100, 40 });
    fixedLast[2].fixed = true;
    AdjustableTableHeader::fitColumns (fixedLast, 300, 1.0f);
    EXPECT_EQ (widthsOf (fixedLast), std::vector<int> ({ 30, 230, 40 }));
}

// Labels leave two pixels (at scale 1) around every inner divider.
// The triangle starts 4 s right of the centred title, halves stay fractional and the s
// added to its rows is not rounded: x = (int) 4 s + (tw + w) / 2, q = (int) 14 s,
// top = (int) ((h - (int) 7 s) / 2 + s), bottom = (int) ((h + (int) 7 s) / 2 + s).
TEST (VelnorSortLabelTriangle, FollowsTheTitleAtFractionalScales)
{
    struct Row { float s; int w, h, textWidth; float x; int q, top, bottom; };
    const Row rows[] = {
        { 1.0f, 131, 22, 40, 89.5f, 14, 8, 15 },      // 4 + 171 / 2
        { 1.5f, 195, 33, 60, 133.5f, 21, 13, 23 },    // 6 + 255 / 2; (23 / 2 + 1.5), (43 / 2 + 1.5)
        { 0.75f, 97, 16, 40, 71.5f, 10, 6, 11 },      // 3 + 137 / 2; (11 / 2 + 0.75), (21 / 2 + 0.75)
        { 1.25f, 163, 27, 50, 111.5f, 17, 10, 18 },   // 5 + 213 / 2; (19 / 2 + 1.25), (35 / 2 + 1.25)
    };

    for (const auto& r : rows)
    {
        const auto t = VelnorSortLabel::computeSortTriangle (r.w, r.h, r.textWidth, r.s);
        EXPECT_FLOAT_EQ (t.x, r.x) << "scale " << r.s;
        EXPECT_EQ (t.width, r.q) << "scale " << r.s;
        EXPECT_EQ (t.top, r.top) << "scale " << r.s;
        EXPECT_EQ (t.bottom, r.bottom) << "scale " << r.s;
    }
}

TEST (AdjustableTableHeaderLayout, LabelBoundsAtScalesOneAndTwo)
{
    const auto cols = columns ({ 30, 130, 130, 130, 130 });
    const std::vector<juce::Rectangle<int>> one { { 0, 0, 29, 20 }, { 31, 0, 128, 20 }, { 161, 0, 128, 20 },
                                                  { 291, 0, 128, 20 }, { 421, 0, 129, 20 } };
    EXPECT_EQ (AdjustableTableHeader::computeLabelBounds (cols, 550, 20, 1.0f), one);

    const std::vector<juce::Rectangle<int>> two { { 0, 0, 58, 40 }, { 62, 0, 256, 40 }, { 322, 0, 256, 40 },
                                                  { 582, 0, 256, 40 }, { 842, 0, 258, 40 } };
    EXPECT_EQ (AdjustableTableHeader::computeLabelBounds (cols, 1100, 40, 2.0f), two);
}

class AdjustableTableHeaderTest : public PresetBrowserFixture
{
protected:
    std::unique_ptr<AdjustableTableHeader> makeHeader (int width, int height)
    {
        std::vector<AdjustableTableHeader::ColumnSpec> headings {
            { makeHeartPath(), {}, 30, true }, { makeStackPath(), "NAME", 130, false }, { makeGridPath(), "CATEGORY", 130, false },
            { makeAuthorPath(), "AUTHOR", 130, false }, { makeStackPath(), "BANK", 130, false } };
        auto header = std::make_unique<AdjustableTableHeader> (headings, processor->uiscale);
        header->setSize (width, height);
        header->addListener (&listener);
        return header;
    }

    RecordingHeaderListener listener;
};

TEST_F (AdjustableTableHeaderTest, DividerZoneIsFivePixelsEitherSideAtScaleOneAndTenAtScaleTwo)
{
    REQUIRE_DESKTOP();
    auto header = makeHeader (550, 20);
    // The edge between NAME and CATEGORY is at 160.
    EXPECT_EQ (header->findDivider (155), 1);
    EXPECT_EQ (header->findDivider (165), 1);
    EXPECT_EQ (header->findDivider (154), -1);
    EXPECT_EQ (header->findDivider (166), -1);
    EXPECT_EQ (header->findDivider (550), 4);       // the last column's right edge counts

    setScale (2.0f);
    auto doubled = makeHeader (1100, 40);
    EXPECT_EQ (doubled->findDivider (331), 1);
    EXPECT_EQ (doubled->findDivider (332), -1);
    EXPECT_EQ (doubled->findDivider (310), 1);
    EXPECT_EQ (doubled->findDivider (309), -1);
}

TEST_F (AdjustableTableHeaderTest, DraggingMovesOneDividerAndStopsAtTheMinimum)
{
    REQUIRE_DESKTOP();
    auto header = makeHeader (650, 20);
    header->columns[1].width = 180;
    header->columns[2].width = 180;
    header->resized();
    const auto minName = header->labels[1]->getMinimumWidth();
    const auto minCategory = header->labels[2]->getMinimumWidth();
    ASSERT_LT (minName, 160);
    ASSERT_LT (minCategory, 160);

    // Twenty to the right of the NAME | CATEGORY edge at 210: NAME grows, CATEGORY shrinks.
    Mouse::drag (*header, { 212, 10 }, { 232, 10 });
    EXPECT_EQ (widthsOf (header->columns), std::vector<int> ({ 30, 200, 160, 130, 130 }));
    EXPECT_EQ (listener.events.joinIntoString (","), "widths");
    EXPECT_EQ (header->labels[2]->getX(), 30 + 200 + 1);

    // Far to the right: CATEGORY is held at its minimum and the sum stays.
    Mouse::drag (*header, { 230, 10 }, { 640, 10 });
    EXPECT_EQ (header->columns[2].width, minCategory);
    EXPECT_EQ (header->columns[1].width + header->columns[2].width, 360);

    // Far to the left: NAME is held at its minimum.
    Mouse::drag (*header, { 30 + header->columns[1].width, 10 }, { 0, 10 });
    EXPECT_EQ (header->columns[1].width, minName);
    EXPECT_EQ (header->columns[1].width + header->columns[2].width, 360);

    // The divider after the fixed first column does not move and shows no resize cursor.
    const auto before = widthsOf (header->columns);
    Mouse::drag (*header, { 30, 10 }, { 80, 10 });
    EXPECT_EQ (widthsOf (header->columns), before);
    header->updateCursor (30);
    EXPECT_EQ (header->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    header->updateCursor (30 + header->columns[1].width);
    EXPECT_EQ (header->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));
    header->updateCursor (649);
    EXPECT_EQ (header->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST_F (AdjustableTableHeaderTest, ClicksOnColumnsAndIcons)
{
    REQUIRE_DESKTOP();
    auto header = makeHeader (550, 20);
    Mouse::click (*header, { 12, 10 });                 // the icon-only column: a column click
    Mouse::click (*header, { 31 + 5, 10 });             // NAME's icon square (label x 31, 20 high)
    Mouse::click (*header, { 31 + 60, 10 });            // NAME's title
    Mouse::drag (*header, { 31 + 60, 10 }, { 31 + 90, 10 });    // a drag is no click
    Mouse::click (*header, { 420 + 60, 10 });           // BANK
    EXPECT_EQ (listener.events.joinIntoString (","), "column 0,icon 1,column 1,column 4");
}
