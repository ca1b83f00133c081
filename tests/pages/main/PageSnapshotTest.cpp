#include "pages/main/MainPageTestSupport.h"

#include "pages/main/OrbiskSettingsPage.h"

#include <cstdlib>

// Paints the main page container and the settings page at three scales in the three colour
// schemes. With ORBISK_SNAPSHOT_DIR set, each picture is also written there as a PNG.
namespace
{
juce::File snapshotFolder()
{
    if (const char* dir = std::getenv ("ORBISK_SNAPSHOT_DIR"))
        return juce::File (juce::String::fromUTF8 (dir));
    return {};
}

void keep (juce::Component& c, const juce::String& name)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds());
    ASSERT_TRUE (image.isValid()) << name;
    const auto folder = snapshotFolder();
    if (folder == juce::File())
        return;
    folder.createDirectory();
    juce::FileOutputStream out (folder.getChildFile (name + ".png"));
    out.setPosition (0);
    out.truncate();
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

class PageSnapshotTest : public MainPageFixture
{
};

TEST_F (PageSnapshotTest, MainAndSettingsPagesAtEveryScaleAndScheme)
{
    const char* schemes[] { "velnor", "modern", "bravolt" };
    for (float scale : { 0.5f, 1.0f, 2.0f })
        for (int scheme = 0; scheme < 3; ++scheme)
        {
            setScale (scale);
            lookAndFeel->setColourScheme (scheme);
            const auto suffix = juce::String (scale, 1) + "x-" + schemes[scheme];

            auto& c = makeContainer();
            c.sendLookAndFeelChange();
            tick (2);
            keep (c, "main-" + suffix);

            OrbiskSettingsPage settings (*processor, timerSource.get());
            settings.setLookAndFeel (lookAndFeel.get());
            settings.setSize (static_cast<int> (1000 * scale), static_cast<int> (785 * scale));
            keep (settings, "settings-" + suffix);
            settings.setLookAndFeel (nullptr);
        }
}
