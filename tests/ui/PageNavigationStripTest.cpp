#include "WidgetTestSupport.h"

#include "ui/ManagedTimerSource.h"
#include "ui/PageNavigationStrip.h"

#include <gtest/gtest.h>

namespace
{
struct Strip : PageNavigationStrip
{
    using PageNavigationStrip::PageNavigationStrip;
    int getPreferredWidth() override { return -1; }
};
} // namespace

TEST (PageNavigationStripTest, ExitAndToggleSitInTheCentredRowFromTheRight)
{
    ManagedTimerSource timer (100000);
    VelnorParameterBool active (juce::ParameterID { "active", 1 }, "Active", true);

    struct Row
    {
        const char* name;
        float scale;
        int width, height;
        juce::Rectangle<int> title, exit, toggle;
    };
    const Row rows[] {
        { "scale 1", 1.0f, 1000, 32, { 0, 7, 1000, 18 }, { 978, 7, 18, 18 }, { 920, 7, 50, 18 } },
        { "scale 1.5", 1.5f, 1500, 48, { 0, 10, 1500, 28 }, { 1467, 10, 27, 28 }, { 1380, 10, 75, 28 } },
    };

    for (const auto& row : rows)
    {
        auto scale = makeUiScale (row.scale);
        Strip strip ("TITLE", scale.get(), &active, &timer);
        strip.setSize (row.width, row.height);
        strip.setVisible (true);

        EXPECT_EQ (strip.titleLabel.getBounds(), row.title) << row.name;
        EXPECT_EQ (strip.exitButton.getBounds(), row.exit) << row.name;
        ASSERT_NE (strip.activeToggle, nullptr) << row.name;
        EXPECT_EQ (strip.activeToggle->getBounds(), row.toggle) << row.name;
        EXPECT_EQ (strip.activeToggle->getButtonText(), "ACTIVE");

        // The title spans the strip; clicks at the buttons must still reach them.
        EXPECT_EQ (strip.getComponentAt (row.exit.getCentre()), &strip.exitButton) << row.name;
        EXPECT_EQ (strip.getComponentAt (row.toggle.getCentre()), strip.activeToggle.get()) << row.name;
    }

    Strip bare ({}, nullptr, nullptr, nullptr);
    bare.setSize (1000, 32);
    EXPECT_EQ (bare.activeToggle, nullptr) << "no parameter, no toggle";
    EXPECT_EQ (bare.getNumChildComponents(), 1) << "no title, no toggle: the exit button alone";
}
